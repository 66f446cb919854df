// The reading rules: which messages are spoken (ignored senders, a pattern,
// bot commands, only mentions) and how (emoji, repeats, length), read from
// the settings as the program reads them. Every rule off leaves the text as
// it was.

#include "base/readingrules.h"
#include "base/transcript.h"
#include "support/memorysettingsstore.h"
#include "text/chatrules.h"
#include "text/emojispeech.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vocalia;

namespace {

// Settings as "Key=value" texts.
ReadingRules rulesFrom(const QStringList &settings)
{
    // The store is gone once this function returns, so load() has to take over what the rules
    // need.
    test::MemorySettingsStore store;
    // A setting is split at its first '=', so a value may hold further ones. "IgnoreNames=" stores
    // the key with an empty value, which is a different case from a key that is not there at all.
    for (const QString &setting : settings)
        store.values.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    ReadingRules rules;
    rules.load(store);
    return rules;
}

} // namespace

// Each table-driven test has a _data slot that Qt Test runs first; the slot of the same name
// without _data then runs once for each row. The rows hold settings as a user would have them
// stored, so loading the rules is tested together with applying them.
class TestReadingRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A message is spoken when no ignore rule catches it and, where keywords are set, at least one
    // keyword or own name is in it. The groups of rows take one rule at a time.
    void whatIsSpoken_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("spoken");
        // The entry after the comma starts with a blank, and the row with "TROLL bot" still
        // expects a hit, so entries are trimmed and compared without regard to case.
        const QStringList names{"IgnoreNames=bob, Troll Bot"};
        // The doubled backslashes are C++ escapes; the stored pattern is ^\[bot\], which asks for
        // the literal brackets at the start of the message.
        const QStringList pattern{"IgnorePattern=^\\[bot\\]"};
        const QStringList prefix{"IgnorePrefixes=!"};
        const QStringList keywords{"OnlyKeywords=deploy, release notes", "MyNames=alice, Al Smith"};

        // The message has something for several rules to catch: a command mark, a bracketed word,
        // repeated letters and an emoji. With no settings it must still be spoken.
        QTest::newRow("every rule off") << QStringList() << "bob"
                                        << "!deploy [bot] nooooo 😀" << true;
        // Keys that are present but empty or 0 have to mean the same as missing keys. An empty
        // pattern, for one, would match every message if it were applied.
        QTest::newRow("rules set empty") << QStringList{"IgnoreNames=",  "IgnorePattern=", "IgnorePrefixes=",
                                                        "OnlyKeywords=", "MaxLength=0",    "Emoji=0"}
                                         << "bob"
                                         << "!hello" << true;

        QTest::newRow("ignored name") << names << "bob"
                                      << "hello" << false;
        QTest::newRow("ignored name, other case") << names << "TROLL bot"
                                                  << "hello" << false;
        QTest::newRow("ignored name, blanks around") << names << " bob "
                                                     << "hello" << false;
        // The whole name is compared, so "bob" does not silence a sender whose name merely begins
        // with it.
        QTest::newRow("a name like an ignored one") << names << "bobby"
                                                    << "hello" << true;

        QTest::newRow("pattern matches") << pattern << "ann"
                                         << "[bot] build passed" << false;
        QTest::newRow("pattern does not match") << pattern << "ann"
                                                << "the [bot] is down" << true;
        QTest::newRow("pattern asks for any case") << QStringList{"IgnorePattern=(?i)spam"} << "ann"
                                                   << "buy SPAM now" << false;
        // A pattern that does not compile counts as no pattern. It is not taken as literal text
        // either, since a message equal to it is spoken.
        QTest::newRow("stored pattern that does not compile") << QStringList{"IgnorePattern=ab(c"} << "ann"
                                                              << "ab(c" << true;

        QTest::newRow("bot command") << prefix << "ann"
                                     << "!help" << false;
        // Blanks and tabs in front are skipped before the first character is looked at, so
        // indenting a command does not get it spoken.
        QTest::newRow("bot command after blanks") << prefix << "ann"
                                                  << "  \t!help" << false;
        QTest::newRow("the mark later on") << prefix << "ann"
                                           << "hey !help" << true;
        // The value is a set of single marks and not one prefix: "!./" catches ".roll d20" by its
        // second character.
        QTest::newRow("one of several marks") << QStringList{"IgnorePrefixes=!./"} << "ann"
                                              << ".roll d20" << false;
        QTest::newRow("marks not set") << QStringList() << "ann"
                                       << "!help" << true;

        QTest::newRow("keyword") << keywords << "ann"
                                 << "time to DEPLOY now" << true;
        // Keywords match whole words. Here "deploy" has letters on both sides, while in the next
        // row the "!" after it counts as a word end.
        QTest::newRow("keyword inside a word") << keywords << "ann"
                                               << "redeployment went fine" << false;
        QTest::newRow("keyword before punctuation") << keywords << "ann"
                                                    << "deploy!" << true;
        // The two blanks between the words and the "?" after them do not matter. What counts is
        // that the keyword's words follow one another directly, which "release the notes" in the
        // next row fails.
        QTest::newRow("words of a keyword in a row") << keywords << "ann"
                                                     << "where are the Release  Notes?" << true;
        QTest::newRow("words of a keyword apart") << keywords << "ann"
                                                  << "release the notes" << false;
        QTest::newRow("own name") << keywords << "ann"
                                  << "hi ALICE, lunch?" << true;
        QTest::newRow("own name of two words") << keywords << "ann"
                                               << "ask al smith" << true;
        QTest::newRow("no mention") << keywords << "ann"
                                    << "lunch?" << false;
        // Own names widen the keyword rule but do not switch it on. Without OnlyKeywords a message
        // that mentions nobody is still spoken.
        QTest::newRow("own names alone do not limit") << QStringList{"MyNames=alice"} << "ann"
                                                      << "lunch?" << true;
    }
    void whatIsSpoken()
    {
        // QFETCH finds the column by the variable's name, so names and types here must agree with
        // the addColumn calls.
        QFETCH(QStringList, settings);
        QFETCH(QString, sender);
        QFETCH(QString, message);
        QFETCH(bool, spoken);
        QCOMPARE(text::letsThrough(rulesFrom(settings), sender, message), spoken);
    }

    // The expected text is the full sentence, including the regular expression library's own
    // wording, so a library that words its errors differently makes these rows fail.
    void patternRefused_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("error"); // empty: accepted
        QTest::newRow("valid") << "^\\[bot\\]"
                               << "";
        QTest::newRow("empty") << ""
                               << "";
        // The offset is where the parser noticed the trouble, counted from 0. "ab(c" has four
        // characters, so 4 is the end of the pattern, where the parenthesis is missed; "*a" fails
        // on its first character, at 0.
        QTest::newRow("unclosed group") << "ab(c"
                                        << "The pattern \"ab(c\" is not valid at offset 4: "
                                           "missing closing parenthesis.";
        QTest::newRow("nothing to repeat")
            << "*a"
            << "The pattern \"*a\" is not valid at offset 0: quantifier does not follow a repeatable item.";
        QTest::newRow("unclosed class") << "[a-"
                                        << "The pattern \"[a-\" is not valid at offset 3: "
                                           "missing terminating ] for character class.";
    }
    void patternRefused()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, error);
        // No error comes back as an empty optional, which becomes the empty string the table uses
        // for an accepted pattern.
        QCOMPARE(ignorePatternError(pattern).value_or(QString()), error);
    }

    // A pattern that backtracks without end gives up on its bound: the call
    // returns, the message is spoken and the pattern still works on others.
    void runawayPatternGivesUp()
    {
        // The nested repeats can divide a run of n letters in 2^(n-1) ways: "aaa" alone splits as
        // aaa, aa+a, a+aa and a+a+a. The closing "b" keeps $ from matching, so a backtracking
        // engine would try them all.
        const ReadingRules rules = rulesFrom({"IgnorePattern=(a+)+$"});
        QVERIFY(!rules.matchGaveUpNoted);
        const QString message = QString(10000, u'a') + u'b';
        QVERIFY(text::letsThrough(rules, QStringLiteral("ann"), message));
        // The flag changes although rules is const, so letsThrough writes to the rules it is
        // given.
        QVERIFY(rules.matchGaveUpNoted);
        // Giving up on one message must not switch the rule off: "aaa" matches at once and is held
        // back.
        QVERIFY(!text::letsThrough(rules, QStringLiteral("ann"), QStringLiteral("aaa")));
    }

    // What goes wrong with a pattern is logged once: a stored pattern that
    // does not compile when it is loaded, a match that gives up the first
    // time it does.
    void patternTroubleLoggedOnce()
    {
        // The log has to be open before the rules are loaded, because the pattern that does not
        // compile is reported during loading.
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("transcript.log"));
        Transcript::instance().open(log);
        const ReadingRules refused = rulesFrom({"IgnorePattern=ab(c"});
        const ReadingRules runaway = rulesFrom({"IgnorePattern=(a+)+$"});
        const QString message = QString(10000, u'a') + u'b';
        QVERIFY(text::letsThrough(refused, QStringLiteral("ann"), QStringLiteral("ab(c")));
        QVERIFY(text::letsThrough(runaway, QStringLiteral("ann"), message));
        QVERIFY(text::letsThrough(runaway, QStringLiteral("ann"), message));
        // The transcript is a shared instance that outlives this test, while the directory is
        // deleted with dir. It is therefore taken off the file before the file is read back.
        Transcript::instance().open(QString());
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(file.readAll());
        QCOMPARE(logged.count(QStringLiteral("The pattern \"ab(c\" is not valid at offset 4")), 1);
        QCOMPARE(logged.count(QStringLiteral("The ignore pattern takes too long")), 1);
        // Two line ends for three messages: one line from loading the refused pattern and one from
        // the first match that gave up. Neither the repeated match nor using the refused pattern
        // adds another.
        QCOMPARE(logged.count(u'\n'), 2);
    }

    // Rows come in groups: all rules off, then length, repeats, emoji as names, emoji dropped, and
    // last all of them together.
    void shaped_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        // The text gives every shaping rule something to change, so a rule that is on by mistake
        // shows up as a difference.
        const QString everything =
            QStringLiteral("nooooooo ha ha ha ha 1000000 😀😀 👨‍💻 🇺🇸 ") +
            QString(300, u'x');
        QTest::newRow("every rule off") << QStringList() << everything << everything;
        QTest::newRow("rules at their defaults")
            << QStringList{"MaxLength=0", "SqueezeRepeats=0", "Emoji=0"} << everything << everything;
        // A value that cannot be read as a number leaves its rule off.
        QTest::newRow("settings that are no numbers")
            << QStringList{"MaxLength=ten", "SqueezeRepeats=yes", "Emoji=names"} << everything << everything;

        const QStringList ten{"MaxLength=10"};
        // The first ten characters are "hello ther", which ends inside a word, so the cut moves
        // back to the blank and leaves "hello". The added notice does not count towards the limit.
        QTest::newRow("cut at a word") << ten << "hello there world"
                                       << "hello message shortened";
        // Eleven characters end exactly at "there" with a blank next, so no word is given up.
        QTest::newRow("limit on a blank") << QStringList{"MaxLength=11"} << "hello there world"
                                          << "hello there message shortened";
        QTest::newRow("first word longer") << QStringList{"MaxLength=5"} << "abcdefghij"
                                           << "abcde message shortened";
        // Blanks at the start are no place to cut, as going back to them would leave no text. The
        // first five characters stay: three blanks and "ab".
        QTest::newRow("blanks then a long word") << QStringList{"MaxLength=5"} << "   abcdefghij"
                                                 << "   ab message shortened";
        QTest::newRow("short enough") << ten << "hello ther"
                                      << "hello ther";
        // The emoji takes two UTF-16 units, at 2 and 3, so a limit of 3 falls between its halves.
        // It is left out whole rather than leaving half a character.
        QTest::newRow("limit inside a character") << QStringList{"MaxLength=3"} << "ab😀cd"
                                                  << "ab message shortened";

        const QStringList squeeze{"SqueezeRepeats=1"};
        // A run longer than three is cut to three, so seven or more o's sound like "nooo".
        QTest::newRow("letters") << squeeze << "nooooooo way"
                                 << "nooo way";
        QTest::newRow("three kept") << squeeze << "nooo"
                                    << "nooo";
        QTest::newRow("punctuation") << squeeze << "what!!!!!!"
                                     << "what!!!";
        // Digits are exempt: cutting the six zeros to three would turn a million into a thousand.
        QTest::newRow("numbers left") << squeeze << "1000000 people"
                                      << "1000000 people";
        // Words are told apart by blanks, so "ha!" is not part of the run. The four plain "ha"
        // become three and "ha!" follows them.
        QTest::newRow("words") << squeeze << "ha ha ha ha ha!"
                               << "ha ha ha ha!";
        // Words are compared without regard to case, but the three that stay keep their own
        // spelling.
        QTest::newRow("words in other cases") << squeeze << "no No NO no nO yes"
                                              << "no No NO yes";
        QTest::newRow("emoji as characters") << squeeze << "😀😀😀😀😀"
                                             << "😀😀😀";

        const QStringList names{"Emoji=1"};
        QTest::newRow("by name") << names << "hi 😀"
                                 << "hi grinning face";
        QTest::newRow("between words") << names << "a😀b"
                                       << "a grinning face b";
        // A run of the same emoji is named once with its count; a single one gets no count, as the
        // next row shows for the party popper.
        QTest::newRow("a run") << names << "lol 😂😂😂😂"
                               << "lol face with tears of joy times 4";
        QTest::newRow("two kinds") << names << "😀😀🎉"
                                   << "grinning face times 2 party popper";
        QTest::newRow("skin tone") << names << "ok👍🏽"
                                   << "ok thumbs up sign";
        // Skin tones are dropped before emoji are compared, so three differently toned thumbs make
        // one run.
        QTest::newRow("skin tones in a run") << names << "👍🏽👍🏿👍"
                                             << "thumbs up sign times 3";
        QTest::newRow("variation selector") << names << "love ❤️"
                                            << "love heavy black heart";
        // The invisible joiner is not spoken, and each emoji that it joins is named by itself.
        QTest::newRow("joined sequence") << names << "👨‍💻 at work"
                                         << "man personal computer at work";
        QTest::newRow("family") << names << "👨‍👩‍👧"
                                << "man woman girl";
        // A flag is a pair of letter symbols, spoken as "flag" and the two letters, with a blank
        // before the text that follows.
        QTest::newRow("flag") << names << "🇺🇸!"
                              << "flag u s !";
        // Unicode gives digits, # and * the emoji property as well, so they need an exception to
        // stay plain text.
        QTest::newRow("digits and hash") << names << "#1 and 2*3"
                                         << "#1 and 2*3";
        QTest::newRow("keycap") << names << "press 1️⃣"
                                << "press 1";

        const QStringList dropped{"Emoji=2"};
        // The blanks on both sides of a dropped emoji become one, and an emoji directly between
        // two words leaves one behind so that the words do not join.
        QTest::newRow("dropped") << dropped << "hi 😀 there"
                                 << "hi there";
        QTest::newRow("dropped between words") << dropped << "a😀b"
                                               << "a b";
        // No blank stays at either end where emoji are dropped, not even after several with blanks
        // between them.
        QTest::newRow("dropped at the start") << dropped << "😀😀 ok👍🏽"
                                              << "ok";
        QTest::newRow("dropped at the end") << dropped << "well done 🎉 🎉"
                                            << "well done";
        QTest::newRow("blank kept before a dropped end") << dropped << "done🎉"
                                                         << "done";
        QTest::newRow("dropped sequence") << dropped << "👨‍💻"
                                          << "";

        // The limit counts the text after the other rules have run. "sooo good grinning face times
        // 2 yes yes " is exactly 40 characters, the third "yes" begins after it, and the blank at
        // the end goes.
        QTest::newRow("all shaping rules") << QStringList{"Emoji=1", "SqueezeRepeats=1", "MaxLength=40"}
                                           << "soooooo good 😀😀 yes yes yes yes really"
                                           << "sooo good grinning face times 2 yes yes message shortened";
    }
    void shaped()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        QCOMPARE(text::shapeForSpeech(rulesFrom(settings), text), spoken);
    }

    // Long lists and long messages: every rule in one pass, looked up by
    // hashing.
    void largeInputs()
    {
        QStringList names;
        for (int i = 0; i < 10000; ++i)
            names << QStringLiteral("name%1").arg(i);
        // With both lists filled, an ignored sender is refused and all others need one of the
        // 10,000 names in their message.
        const ReadingRules rules =
            rulesFrom({"IgnoreNames=" + names.join(u','), "OnlyKeywords=" + names.join(u',')});
        QVERIFY(!text::letsThrough(rules, QStringLiteral("NAME9999"), QStringLiteral("hi")));

        // This is 12 × 65,536 = 786,432 characters. It ends in a blank, so the name appended below
        // stands as a word of its own at the very end.
        const QString megabyte = QStringLiteral("lorem ipsum ").repeated(1 << 16);
        QVERIFY(!text::letsThrough(rules, QStringLiteral("ann"), megabyte));
        QVERIFY(text::letsThrough(rules, QStringLiteral("ann"), megabyte + QStringLiteral("name5000")));

        // Two kinds in turn never form a run, so 10,000 names are written without a single count.
        // The chopped(1) takes off the blank after the last name.
        const QString emoji = QStringLiteral("😀🎉").repeated(5000);
        QCOMPARE(text::speakEmoji(emoji, EmojiReading::Names),
                 QStringLiteral("grinning face party popper ").repeated(5000).chopped(1));
        QCOMPARE(text::speakEmoji(emoji, EmojiReading::Dropped), QString());

        const QString shouting = QString(1 << 20, u'a');
        QCOMPARE(text::squeezeRepeats(shouting), QStringLiteral("aaa"));
        QCOMPARE(text::squeezeRepeats(megabyte), megabyte);
        // There is no blank within the limit to go back to, so the cut falls at exactly 500.
        const QString shortened = text::shortenMessage(shouting, 500);
        QCOMPARE(shortened, QString(500, u'a') + QStringLiteral(" message shortened"));
    }
};

// No widgets or windows are used, so the test runs on a core application without a display. The
// .moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestReadingRules)
#include "tst_readingrules.moc"

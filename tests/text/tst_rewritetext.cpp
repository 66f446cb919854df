/*
 * Checks how a chat line is rewritten before it is spoken: a leading colon is dropped, the text is
 * trimmed and put in upper case, dictionary entries are applied in order, and the first link
 * becomes the word "website". Most rows build a dictionary from short tab-separated lines and
 * compare the whole result, so translations stand out by keeping their own case. Further tests
 * bound how far entries may grow a text, pick one of two dictionaries, and change a store between
 * calls to see that the rewriting follows.
 */
#include "dictionaries/dictionaryfile.h"
#include "text/dictionarystore.h"
#include "text/rewritetext.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vocalia;

namespace {

// Entries written as "word<TAB>translation".
QList<text::DictionaryEntry> entriesOf(const QStringList &lines)
{
    // Nothing is trimmed here, because several rows depend on spaces inside the word or the
    // translation. "UM" with a tab after it gives an empty translation, and a line that starts
    // with the tab gives an empty word.
    QList<text::DictionaryEntry> entries;
    for (const QString &line : lines)
        entries.append({line.section(u'\t', 0, 0), line.section(u'\t', 1)});
    return entries;
}

const QStringList lol{QStringLiteral("LOL\tlaughing out loud")};

} // namespace

// The order of entries within a row matters: each one works on the text that the entries before it
// left.
class TestRewriteText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An entry without a star is a word entry: it applies when the word is the whole text, stands
    // between spaces or ends the text after a space. Once it applies, every copy is replaced, also
    // inside other words. An entry with a star replaces the text after the star wherever it
    // occurs.
    void rewrites_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // The whole text is the word.
        QTest::newRow("colon dropped, whole word") << lol << ":lol"
                                                   << "laughing out loud";
        QTest::newRow("whole word with spaces around") << lol << "  lol  "
                                                       << "laughing out loud";
        // For the whole-text comparison the spaces around the entry's word do not count.
        QTest::newRow("whole word, entry with spaces") << QStringList{" LOL \tlaughing"} << "lol"
                                                       << "laughing";
        // Rule 4: the word ends the text after a space.
        QTest::newRow("word at the end") << lol << "that was LOL"
                                         << "THAT WAS laughing out loud";
        // The first copy that follows a space opens LOLLY at index 2 and does not reach the end of
        // the text. That settles the rule, so the LOL at index 10 changes nothing.
        QTest::newRow("word at the end, earlier copy inside a word") << lol << "x lolly y lol"
                                                                     << "X LOLLY Y LOL";
        // The copy at index 0 has no space before it, so the first one that follows a space is the
        // last word. The rule holds, and then both copies are replaced.
        QTest::newRow("word at the end, earlier copy at the start")
            << lol << "lol y lol"
            << "laughing out loud Y laughing out loud";
        QTest::newRow("word ends a longer word at the end") << lol << "x trollol"
                                                            << "X TROLLOL";
        // With its trailing space the word is four characters long, but the text ends after the
        // three of LOL, so it does not count as standing at the end.
        QTest::newRow("end position counts the text, not the trimmed word")
            << QStringList{"LOL \tlaughing"} << "that was lol"
            << "THAT WAS LOL";
        // Rule 3 and the replacement of every copy, inside words too.
        QTest::newRow("word at the start only") << lol << "LOL that was funny"
                                                << "LOL THAT WAS FUNNY";
        // The LOL between spaces makes the entry apply; LOLLIPOP then loses its first three
        // letters to the translation too.
        QTest::newRow("between spaces, every copy") << lol << "so LOL lollipop"
                                                    << "SO laughing out loud laughing out loudLIPOP";
        // The entry's own space is part of what is replaced. Of the two spaces after the first
        // copy one is left, while the second copy has one space and so "ha" touches the X.
        QTest::newRow("between spaces, entry with trailing space")
            << QStringList{"LOL \tha"} << "so lol  now lol x"
            << "SO ha NOW haX";
        QTest::newRow("punctuation hides the word") << lol << "lol!"
                                                    << "LOL!";
        QTest::newRow("punctuation at the end") << lol << "that was lol!"
                                                << "THAT WAS LOL!";
        QTest::newRow("case ignored, translation keeps case") << QStringList{"brb\tBe Right Back"} << "ok BrB"
                                                              << "OK Be Right Back";
        // Substring entries.
        QTest::newRow("substring entry") << QStringList{"*:)\tsmile"} << "hi:)"
                                         << "HIsmile";
        // The leading colon goes first, which turns ":):) x :)" into "):) X :)" and leaves two
        // smileys to replace. The spaces around the translation are kept.
        QTest::newRow("substring entry, every copy") << QStringList{"*:)\t smile "} << ":):) x :)"
                                                     << ") smile  X  smile ";
        // What is searched begins after the first star, so "abc" plays no part. A second star, as
        // in "**a", is an ordinary character of the search.
        QTest::newRow("text before the star ignored") << QStringList{"abc*XY\tz"} << "axy bxy"
                                                      << "Az Bz";
        // Nothing follows the star, so there is nothing to search for and the entry is passed
        // over.
        QTest::newRow("star alone changes nothing") << QStringList{"*\tz"} << "a*b"
                                                    << "A*B";
        QTest::newRow("second star is searched") << QStringList{"**a\tz"} << "b*a"
                                                 << "Bz";
        // Entries in order, each on what the earlier ones left.
        QTest::newRow("chained entries") << QStringList{"BRB\tbe right back", "*RIGHT\tcorrect"} << "ok brb"
                                         << "OK be correct back";
        // LOL is replaced inside LOLZ as well, so the second entry no longer finds its word.
        QTest::newRow("earlier entry spoils a later one")
            << QStringList{"LOL\tlaughing", "LOLZ\tlaughs"} << "a lol lolz"
            << "A laughing laughingZ";
        // After the first entry the text is "X b c". The lower-case c is still found by the entry
        // C, so matching ignores case in inserted translations as well.
        QTest::newRow("later entry sees the earlier translation") << QStringList{"A\tb c", "C\td"} << "x a"
                                                                  << "X b d";
        QTest::newRow("empty translation removes") << QStringList{"UM\t"} << "so um yes"
                                                   << "SO  YES";
        // An empty word between two spaces would be found in any double space, so such an entry
        // has to be skipped.
        QTest::newRow("empty word changes nothing") << QStringList{"\tx"} << "a  b"
                                                    << "A  B";
        QTest::newRow("spaces-only word replaces spaces") << QStringList{"  \t_"} << "a    b"
                                                          << "A__B";
        // Upper case keeps every character in its place.
        QTest::newRow("sharp s keeps its place") << lol << "straße lol"
                                                 << "STRAßE laughing out loud";
        // Full upper casing would make two letters, FI, of this one character, and SS of the ß
        // above. Changing characters one for one keeps the text's length and every position in it.
        QTest::newRow("ligature keeps its place") << lol << "ﬁx lol"
                                                  << "ﬁX laughing out loud";
        QTest::newRow("accented letters") << QStringList{"ÉTÉ\tsummer"} << "bel été"
                                          << "BEL summer";
        // Half of a surrogate pair is no valid character by itself, but it has to pass through
        // unchanged and must not disturb the match after it.
        QTest::newRow("lone surrogate")
            << lol << QString::fromUtf16(u"\xD800 lol") << QString::fromUtf16(u"\xD800 laughing out loud");
        // Links.
        QTest::newRow("link spoken as website") << QStringList{} << "see <a href=\"http://x.com\">here</a>"
                                                << "SEE  website HERE</A>";
        // The opening tag up to its closing quote and bracket gives way to " website "; the link's
        // text and its end tag stay.
        QTest::newRow("only the first link") << QStringList{} << "<a href=\"1\">a</a> <A HREF=\"2\">b</A>"
                                             << " website A</A> <A HREF=\"2\">B</A>";
        QTest::newRow("link without closing quote left alone")
            << QStringList{} << "see <a href=http://x.com>here</a>"
            << "SEE <A HREF=HTTP://X.COM>HERE</A>";
        // The quote and bracket before the link must not be taken for its end, so the search for
        // them starts where the link opens.
        QTest::newRow("closing quote found after the link opens")
            << QStringList{} << "say \"> <a href=\"x\">y"
            << "SAY \"> "
               " website Y";
        QTest::newRow("two spaces is no link") << QStringList{} << "<a  href=\"x\">"
                                               << "<A  HREF=\"X\">";
        // The text is folded and trimmed even without entries.
        QTest::newRow("no entries") << QStringList{} << " :hi there "
                                    << ":HI THERE";
        // One colon goes and the other stays, so the text is ":LOL" and no longer equals the word.
        QTest::newRow("colon only once") << lol << "::lol"
                                         << ":LOL";
        QTest::newRow("empty") << lol << ""
                               << "";
        QTest::newRow("colon alone") << lol << ":"
                                     << "";
        // The lengths are given because fromUtf16 would otherwise stop at the nul. The result has
        // 3 characters in front and 17 of translation, which makes 20.
        QTest::newRow("nul kept") << lol << QString::fromUtf16(u"a\0 lol", 6)
                                  << QString::fromUtf16(u"A\0 laughing out loud", 20);
    }

    void rewrites()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text::rewriteText(text, text::RewriteDictionary(entriesOf(entries))), expected);
    }

    // Entries that feed one another would grow the text without end; a
    // replacement past sixteen times the length the text came with (or
    // 65536 characters, where that is more) is left out.
    void growthIsBounded_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // Each entry doubles the text, so sixteen of them make 2^16 = 65,536 characters. That is
        // exactly the bound and still allowed; the seventeenth would pass it, and so would each
        // one after.
        QStringList doubling;
        for (int i = 0; i < 30; ++i)
            doubling << QStringLiteral("*A\tAA");
        QTest::newRow("doubling stops at 65536 characters") << doubling << "a" << QString(65536, u'A');
        // Sixteen times 70,000 is 1,120,000, which is above 65,536 and so is the bound here. The
        // first entry reaches it exactly and the second is left out.
        QTest::newRow("a long text may grow sixteenfold, no further")
            << QStringList{QStringLiteral("*X\t") + QString(16, u'X'), QStringLiteral("*X\tXX")}
            << QString(70000, u'x') << QString(16 * 70000, u'X');
        // 4,096 × 17 = 69,632 is past the bound of 65,536. The entry is left out as a whole, not
        // applied to some copies, so the next one still finds every A.
        QTest::newRow("an entry left out leaves the text to the next")
            << QStringList{QStringLiteral("*A\t") + QString(17, u'A'), QStringLiteral("*A\tb")}
            << QString(4096, u'a') << QString(4096, u'b');
        QTest::newRow("a word entry left out changes nothing")
            << QStringList{QStringLiteral("LOL\t") + QString(70000, u'z'), QStringLiteral("*Z\ty")} << "lol"
            << "LOL";
    }

    void growthIsBounded()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text::rewriteText(text, text::RewriteDictionary(entriesOf(entries))), expected);
    }

    // Both stores translate the same word differently, so the result tells which one was used.
    void choiceTakesTheDictionary_data()
    {
        QTest::addColumn<text::Dictionary>("which");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the acronyms") << text::Dictionary::Acronyms << "X acronym";
        QTest::newRow("the translations") << text::Dictionary::Translations << "X translation";
    }

    void choiceTakesTheDictionary()
    {
        QFETCH(text::Dictionary, which);
        QFETCH(QString, expected);
        const text::DictionaryStore acronyms(entriesOf({QStringLiteral("W\tacronym")}));
        const text::DictionaryStore translations(entriesOf({QStringLiteral("W\ttranslation")}));
        QCOMPARE(text::rewriteText(QStringLiteral("x w"), {acronyms, translations}, which), expected);
    }

    // The rewrite form is kept between lines and made again after every change.
    void rewritingFollowsTheEntries()
    {
        // The stores are changed after chat is made and chat must see it, so chat refers to them
        // and they have to outlive it.
        text::DictionaryStore translations;
        const text::DictionaryStore none;
        const text::ChatDictionaries chat{none, translations};
        const QString line = QStringLiteral("ok brb");
        // This first call makes the rewrite form of the empty store. Without it, a form that is
        // not made again after append() would go unnoticed.
        QCOMPARE(text::rewriteText(line, chat, text::Dictionary::Translations), QStringLiteral("OK BRB"));

        translations.append({QStringLiteral("BRB"), QStringLiteral("be right back")});
        QCOMPARE(text::rewriteText(line, chat, text::Dictionary::Translations),
                 QStringLiteral("OK be right back"));

        // The new list replaces the old one; were it added behind, the earlier entry for the same
        // word would win.
        translations.setEntries({{QStringLiteral("BRB"), QStringLiteral("back soon")}});
        QCOMPARE(text::rewriteText(line, chat, text::Dictionary::Translations),
                 QStringLiteral("OK back soon"));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("d.imt"));
        QVERIFY(dictionaries::saveDictionaryFile(path, {{QStringLiteral("OK"), QStringLiteral("okay")}}));
        // The flag starts as false, so the check below shows that the load reported success.
        bool read = false;
        translations.setEntries(dictionaries::loadDictionaryFile(path, &read));
        QVERIFY(read);
        QCOMPARE(text::rewriteText(QStringLiteral("ok"), chat, text::Dictionary::Translations),
                 QStringLiteral("okay"));

        // Emptying the store must drop the kept form too; only the upper casing is left.
        translations.clear();
        QCOMPARE(text::rewriteText(QStringLiteral("ok"), chat, text::Dictionary::Translations),
                 QStringLiteral("OK"));
    }
};

QTEST_GUILESS_MAIN(TestRewriteText)
#include "tst_rewritetext.moc"

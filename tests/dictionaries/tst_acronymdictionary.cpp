// The acronym dictionary shipped with the program: its content, its order,
// and how real chat lines sound after the whole text chain.

#include "dictionaries/dictionaryfile.h"
#include "text/speakabletext.h"
#include "text/textcase.h"

#include <algorithm>

#include <QSet>
#include <QTest>

using namespace vocalia;

namespace {

// What an entry searches for: the part after "*", or the word.
QString needle(const QString &word)
{
    const qsizetype star = word.indexOf(u'*');
    return text::upperCase(star >= 0 ? word.mid(star + 1) : word);
}

// Everyday words of chat; a word entry found inside one of them would be
// replaced inside it too whenever the acronym stands alone on the same line.
const char *const CommonWords[] = {
    "about",     "after",     "again",    "almost",     "already",    "always",     "angel",     "another",
    "answer",    "anyone",    "anything", "anyway",     "apple",      "around",     "asleep",    "away",
    "baby",      "back",      "bad",      "because",    "bedroom",    "been",       "before",    "being",
    "best",      "better",    "between",  "birthday",   "boyfriend",  "brother",    "bubble",    "busy",
    "call",      "came",      "can't",    "car",        "cause",      "chat",       "check",     "city",
    "class",     "clearly",   "coffee",   "college",    "come",       "computer",   "cool",      "could",
    "crazy",     "cute",      "daily",    "dance",      "dinner",     "doing",      "done",      "don't",
    "dude",      "early",     "easily",   "eat",        "email",      "english",    "equipment", "even",
    "ever",      "every",     "everyone", "everything", "everywhere", "example",    "family",    "favorite",
    "feel",      "feeling",   "football", "friday",     "friend",     "friends",    "from",      "fun",
    "funny",     "game",      "games",    "get",        "girl",       "girlfriend", "give",      "glad",
    "going",     "gonna",     "good",     "great",      "growth",     "guess",      "guys",      "haha",
    "happy",     "hate",      "have",     "hello",      "help",       "here",       "hey",       "him",
    "home",      "homework",  "hope",     "hospital",   "hour",       "house",      "how",       "hurt",
    "idea",      "important", "input",    "internet",   "it's",       "just",       "kind",      "kitchen",
    "know",      "later",     "laugh",    "learn",      "leave",      "life",       "like",      "little",
    "long",      "look",      "love",     "lunch",      "mad",        "make",       "maybe",     "mean",
    "message",   "mind",      "minute",   "miss",       "mom",        "monday",     "money",     "morning",
    "most",      "movie",     "much",     "music",      "name",       "need",       "never",     "new",
    "next",      "nice",      "night",    "nothing",    "now",        "okay",       "old",       "online",
    "only",      "other",     "our",      "party",      "people",     "phone",      "picture",   "pictures",
    "play",      "please",    "pretty",   "probably",   "problem",    "question",   "real",      "really",
    "right",     "room",      "said",     "saturday",   "school",     "see",        "send",      "seriously",
    "she",       "should",    "sign",     "single",     "sister",     "sleep",      "someone",   "something",
    "song",      "soon",      "sorry",    "special",    "start",      "still",      "story",     "straight",
    "stuff",     "sunday",    "super",    "support",    "suppose",    "sure",       "system",    "take",
    "talk",      "teacher",   "tell",     "text",       "thanks",     "that",       "their",     "them",
    "then",      "there",     "they",     "thing",      "think",      "this",       "those",     "though",
    "thought",   "through",   "time",     "today",      "together",   "tomorrow",   "tonight",   "too",
    "treatment", "turn",      "type",     "understand", "until",      "upset",      "very",      "video",
    "wait",      "want",      "watch",    "water",      "way",        "weekend",    "weird",     "welcome",
    "well",      "went",      "were",     "what",       "when",       "where",      "which",     "while",
    "who",       "why",       "will",     "with",       "without",    "work",       "world",     "would",
    "write",     "wrong",     "yeah",     "year",       "yes",        "yesterday",  "you",       "your",
    "yourself",
};

} // namespace

class TestAcronymDictionary : public QObject
{
    Q_OBJECT

private:
    text::DictionaryStore m_acronyms;

private Q_SLOTS:
    void initTestCase()
    {
        bool read = false;
        m_acronyms.setEntries(dictionaries::loadDictionaryFile(QStringLiteral(VOCALIA_ACRONYM_FILE), &read));
        QVERIFY(read);
    }

    void content()
    {
        QVERIFY2(m_acronyms.count() >= 300, qPrintable(QString::number(m_acronyms.count())));
        const QList<text::DictionaryEntry> &entries = m_acronyms.entries();
        const auto lol =
            std::find_if(entries.cbegin(), entries.cend(), [](const text::DictionaryEntry &entry) {
                return entry.word == QStringLiteral("LOL");
            });
        QVERIFY(lol != entries.cend());
        QCOMPARE(lol->translation, QStringLiteral("hahahahah laughing out loud"));
        QSet<QString> words;
        int emoticons = 0;
        for (int i = 0; i < m_acronyms.count(); ++i) {
            const QString word = m_acronyms.entries().at(i).word;
            QVERIFY2(!needle(word).isEmpty() && !m_acronyms.entries().at(i).translation.trimmed().isEmpty(),
                     qPrintable(word));
            QVERIFY2(!words.contains(word.toUpper()), qPrintable(word));
            words.insert(word.toUpper());
            if (word.startsWith(u'*'))
                ++emoticons;
        }
        QVERIFY(emoticons >= 40);
        QVERIFY(words.contains(QStringLiteral("*:)")));
        QVERIFY(words.contains(QStringLiteral("*:-\\")));
    }

    void noEntrySpoilsALaterOne()
    {
        for (int i = 0; i < m_acronyms.count(); ++i) {
            const QString earlier = needle(m_acronyms.entries().at(i).word);
            const QString earlierTranslation = text::upperCase(m_acronyms.entries().at(i).translation);
            for (int j = i + 1; j < m_acronyms.count(); ++j) {
                const QString later = needle(m_acronyms.entries().at(j).word);
                // The earlier entry would cut into the later one's word.
                QVERIFY2(!text::upperCase(m_acronyms.entries().at(j).word).contains(earlier),
                         qPrintable(m_acronyms.entries().at(i).word + " spoils " +
                                    m_acronyms.entries().at(j).word));
                // The later entry would rewrite the earlier one's words.
                QVERIFY2(!earlierTranslation.contains(later),
                         qPrintable(m_acronyms.entries().at(j).word + " rewrites " +
                                    m_acronyms.entries().at(i).translation));
            }
        }
    }

    void wordEntriesStayOutOfCommonWords()
    {
        for (int i = 0; i < m_acronyms.count(); ++i) {
            const QString word = m_acronyms.entries().at(i).word;
            if (word.contains(u'*'))
                continue;
            for (const char *common : CommonWords) {
                const QString upper = QString::fromLatin1(common).toUpper();
                QVERIFY2(upper == word || !upper.contains(word), qPrintable(word + " is inside " + upper));
            }
        }
    }

    void chatLinesReadNaturally_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("spoken");

        QTest::newRow("laugh alone") << "lol"
                                     << "hahahahah laughing out loud";
        QTest::newRow("laugh at the end") << "that was so funny lol"
                                          << "THAT WAS SO FUNNY hahahahah laughing out loud";
        QTest::newRow("rolling on the floor") << "omg rofl"
                                              << "OMG rolling on the floor laughing";
        QTest::newRow("longest laugh first") << "you are silly roflmao"
                                             << "YOU ARE SILLY rolling on the floor laughing my ass off";
        QTest::newRow("be right back") << "brb"
                                       << "be right back";
        QTest::newRow("leaving") << "ok gotta go ttyl"
                                 << "OK GOTTA GO talk to you later";
        QTest::newRow("two acronyms") << "i dunno tbh it was ok idk"
                                      << "I don't know to be honest IT WAS OK I don't know";
        QTest::newRow("by the way") << "oh btw im 23/m/ny"
                                    << "OH by the way IM 23 YEAR OLD MALE FROM NEW YORK";
        QTest::newRow("profile with picture") << "asl? 18/f/ca/pic"
                                              << "ASL? 18 YEAR OLD FEMALE FROM CALIFORNIA WITH PICTURE";
        QTest::newRow("smile") << "hi there :)"
                               << "HI THERE  smile ";
        QTest::newRow("smile with nose") << "see you :-)"
                                         << "SEE YOU  smile ";
        QTest::newRow("big smile before smile") << "yay :))"
                                                << "YAY  big smile ";
        QTest::newRow("wink and tongue") << "just kidding ;) :P"
                                         << "JUST KIDDING  wink   sticking tongue out ";
        QTest::newRow("sad") << "my dog is sick :("
                             << "MY DOG IS SICK  frown ";
        QTest::newRow("heart") << "miss u <3"
                               << "MISS U  love ";
        QTest::newRow("broken heart before heart") << "we broke up </3"
                                                   << "WE BROKE UP  broken heart ";
        QTest::newRow("thanks") << "ok thx"
                                << "OK thanks";
        QTest::newRow("in my humble opinion") << "it is better imho"
                                              << "IT IS BETTER in my humble opinion";
        QTest::newRow("words around the acronym untouched") << "please be there asap"
                                                            << "PLEASE BE THERE as soon as possible";
        QTest::newRow("common words untouched") << "people said the apple was great, right?"
                                                << "PEOPLE SAID THE APPLE WAS GREAT, RIGHT?";
        QTest::newRow("time is not an emoticon") << "meet at 10:30 ok"
                                                 << "MEET AT 10:30 OK";
        QTest::newRow("link address kept whole")
            << "see http://www.example.com/pics lol"
            << "SEE HTTP://WWW.EXAMPLE.COM/PICS hahahahah laughing out loud";
        QTest::newRow("without and because") << "cant come w/o my car b/c its late"
                                             << "CANT COME without MY CAR because ITS LATE";
        QTest::newRow("numbers in words") << "see u l8r m8"
                                          << "SEE U later mate";
        QTest::newRow("great") << "that is gr8"
                               << "THAT IS great";
        QTest::newRow("hugs") << "night all xoxo"
                              << "NIGHT ALL hugs and kisses";
    }

    void chatLinesReadNaturally()
    {
        QFETCH(QString, line);
        QFETCH(QString, spoken);
        const text::DictionaryStore translations;
        QCOMPARE(text::speakableText(line, {m_acronyms, translations}, true, false), spoken);
    }
};

QTEST_GUILESS_MAIN(TestAcronymDictionary)
#include "tst_acronymdictionary.moc"

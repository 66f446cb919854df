// The fast text rules must give exactly what the step-by-step rules give.
// Each test draws many texts from an alphabet of the pieces that matter to
// one rule and compares the two on every one of them.

#include "support/fakeeventpump.h"
#include "text_transcription.h"

#include "dictionaries/dictionaryfile.h"
#include "monitor/conversation.h"
#include "text/profileshorthand.h"
#include "text/rewritetext.h"
#include "text/stripmarkup.h"

#include <QRandomGenerator>
#include <QTest>

using namespace vocalia;

namespace {

constexpr int Rounds = 3000;

QString randomText(QRandomGenerator &random, const QStringList &pieces, int maxPieces)
{
    QString text;
    const int count = random.bounded(maxPieces + 1);
    for (int i = 0; i < count; ++i)
        text += pieces[random.bounded(pieces.size())];
    return text;
}

QString shown(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return u'\'' + out + u'\'';
}

const QString lone = QString(QChar(0xD800));
const QString nul = QString(QChar(0));

} // namespace

class TestTranscription : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stripMarkup()
    {
        QRandomGenerator random(41);
        const QStringList pieces{"<", ">", "a", "b", " ", "<B>", "</B>", "&amp;", nul, lone};
        for (int i = 0; i < Rounds; ++i) {
            const QString text = randomText(random, pieces, 30);
            RunState state;
            test::FakeEventPump fast;
            test::FakeEventPump slow;
            const QString got = text::stripMarkup(text, monitor::yieldHooks(state, fast));
            const QString want = transcription::StripMarkup(text, state, slow);
            QVERIFY2(got == want,
                     qPrintable(shown(text) + " gave " + shown(got) + ", expected " + shown(want)));
            // The step-by-step rule let events run after each tag; the fast
            // one is linear and needs none.
            QCOMPARE(fast.calls, 0);
        }
    }

    void rewriteTextWithSmallDictionaries()
    {
        QRandomGenerator random(42);
        const QStringList wordPieces{"a", "b", "A", " ", "*", ":", ")", "ß", "é", "É", "ab"};
        const QStringList translationPieces{"a", "x", "B", " ", "", ":)", "é"};
        const QStringList textPieces{"a",   "b",       "A", "B", " ",   " ",
                                     ":",   ")",       "ß", "é", "ab ", "<a href=\"x\">",
                                     "\">", "<A HREF", nul, lone};
        for (int i = 0; i < Rounds; ++i) {
            QList<text::DictionaryEntry> list;
            const int entries = random.bounded(6);
            for (int e = 0; e < entries; ++e)
                list.append({randomText(random, wordPieces, 4), randomText(random, translationPieces, 3)});
            const text::RewriteDictionary dictionary(list);
            for (int t = 0; t < 5; ++t) {
                const QString text = randomText(random, textPieces, 16);
                const QString got = text::rewriteText(text, dictionary);
                const QString want = transcription::RewriteText(text, list);
                QString entryList;
                for (const text::DictionaryEntry &entry : std::as_const(list))
                    entryList += shown(entry.word) + "=" + shown(entry.translation) + " ";
                QVERIFY2(got == want, qPrintable(shown(text) + " with " + entryList + "gave " + shown(got) +
                                                 ", expected " + shown(want)));
            }
        }
    }

    void rewriteTextWithTheAcronymDictionary()
    {
        bool read = false;
        const QList<text::DictionaryEntry> acronyms =
            dictionaries::loadDictionaryFile(QStringLiteral(VOCALIA_ACRONYM_FILE), &read);
        QVERIFY(read);
        QVERIFY(acronyms.size() >= 300);
        const text::RewriteDictionary dictionary(acronyms);
        QStringList pieces{" ", " ", " ", "you", "the", "?", "!", ",", ":", "lol", "brb"};
        for (const text::DictionaryEntry &entry : acronyms)
            pieces += entry.word.contains(u'*') ? entry.word.section(u'*', 1) : entry.word.toLower();
        QRandomGenerator random(43);
        for (int i = 0; i < Rounds; ++i) {
            const QString text = randomText(random, pieces, 14);
            const QString got = text::rewriteText(text, dictionary);
            const QString want = transcription::RewriteText(text, acronyms);
            QVERIFY2(got == want,
                     qPrintable(shown(text) + " gave " + shown(got) + ", expected " + shown(want)));
        }
    }

    void expandProfileShorthand()
    {
        QRandomGenerator random(44);
        const QStringList pieces{"/", "/",  "m",  "M",    "f",   "F",   " ", " ",  "1", "23", "c",
                                 "a", "ca", "ny", "/pic", "/m/", "/f/", "x", "\t", nul, lone};
        for (int i = 0; i < Rounds * 3; ++i) {
            const QString text = randomText(random, pieces, 24);
            RunState state;
            const QString got = text::expandProfileShorthand(text, state.stopRequested);
            const QString want = transcription::ExpandProfileShorthand(text, state);
            QVERIFY2(got == want,
                     qPrintable(shown(text) + " gave " + shown(got) + ", expected " + shown(want)));
        }
    }

    void trimConversation()
    {
        QRandomGenerator random(45);
        const QStringList pieces{
            "<",    ">", "a", " ", "<B>", "</B>", "</FONT>", "</FONT></BODY></HTML>", "</BODY></HTML>",
            "<BR>", lone};
        const QStringList classes{"AIM_IMessage", "AIM_ChatWnd", "IMWindowClass"};
        for (int i = 0; i < Rounds; ++i) {
            const QString text = randomText(random, pieces, 16);
            const QString windowClass = classes[random.bounded(classes.size())];
            RunState state;
            test::FakeEventPump fast;
            test::FakeEventPump slow;
            const auto got = monitor::trimConversation(text, windowClass, state, fast);
            const auto want = transcription::TrimConversation(text, windowClass, state, slow);
            QVERIFY2(got == want,
                     qPrintable(shown(text) + " in " + windowClass + " gave " + shown(got.value_or("-")) +
                                ", expected " + shown(want.value_or("-"))));
            // The step-by-step rule let events run once the tags were cut;
            // the fast one is linear and needs none.
            QCOMPARE(fast.calls, 0);
        }
    }

    void splitNewText_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::newRow("MSN") << "IMWindowClass";
        QTest::newRow("AOL message") << "AIM_IMessage";
        QTest::newRow("AOL chat") << "AIM_ChatWnd";
    }

    void splitNewText()
    {
        QFETCH(QString, windowClass);
        QRandomGenerator random(46);
        const QStringList pieces{
            "\r\n",
            "\r\n",
            "\r",
            "\n",
            "Bob",
            "bob",
            " says:",
            " SAYS: ",
            ") :",
            "hi",
            ":",
            ": ",
            "-",
            " ",
            "x",
            "<BR>",
            "<BR>",
            "<B>",
            "</B>",
            "me2",
            "ME2:",
            "has entered the room",
            "HAS LEFT THE ROOM",
            "<",
            ">",
            "Never give out your password or credit card number in an instant message conversation.",
            lone};
        const QStringList owners{"me2", "", "BOB"};
        const QStringList senders{"Bob", "", "b"};
        for (int i = 0; i < Rounds; ++i) {
            const QString text = randomText(random, pieces, 20);
            const QString sender = senders[random.bounded(senders.size())];
            const QString own = owners[random.bounded(owners.size())];
            const int announce = random.bounded(2);
            RunState state;
            test::FakeEventPump fast;
            test::FakeEventPump slow;
            const QStringList got =
                monitor::splitNewText(windowClass, text, sender, own, announce, state, fast);
            const QStringList want =
                transcription::SplitNewText(windowClass, text, sender, own, announce, state, slow);
            QVERIFY2(got == want, qPrintable(shown(text) + " from " + sender + " gave " +
                                             shown(got.join("|")) + ", expected " + shown(want.join("|"))));
        }
    }
};

QTEST_GUILESS_MAIN(TestTranscription)
#include "tst_transcription.moc"

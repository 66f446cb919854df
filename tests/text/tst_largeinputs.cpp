// Every rule takes any text, however large or odd, and comes back with the
// right answer. A rule that rescanned the whole text per step would not
// finish these within the test's time limit.

#include "base/runstate.h"
#include "dictionaries/dictionaryfile.h"
#include "monitor/conversation.h"
#include "support/fakeeventpump.h"
#include "text/profileshorthand.h"
#include "text/rewritetext.h"
#include "text/stripmarkup.h"

#include <QTest>

using namespace vocalia;

namespace {

constexpr qsizetype TenMegabytes = 10 << 20;

QString repeated(const QString &piece, qsizetype size)
{
    return piece.repeated(size / piece.size());
}

} // namespace

class TestLargeInputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stripMarkup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("many tags") << repeated(QStringLiteral("<B>word</B> "), TenMegabytes)
                                   << repeated(QStringLiteral("word "), TenMegabytes / 12 * 5);
        QTest::newRow("only <") << repeated(QStringLiteral("<"), TenMegabytes)
                                << repeated(QStringLiteral("<"), TenMegabytes);
        QTest::newRow("> before <") << QStringLiteral(">") + repeated(QStringLiteral("<a>"), TenMegabytes)
                                    << QStringLiteral(">") + repeated(QStringLiteral("<a>"), TenMegabytes);
        QTest::newRow("nested opens")
            << repeated(QStringLiteral("<<<x"), TenMegabytes) + QStringLiteral(">end")
            << QStringLiteral("end");
    }

    void stripMarkup()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text::stripMarkup(text, text::YieldHooks()), expected);
    }

    void expandProfileShorthand()
    {
        QString text;
        QString expected;
        for (int i = 0; text.size() < TenMegabytes; ++i) {
            text += QStringLiteral("asl? %1/m/ca x%1/f/ny ").arg(i);
            expected +=
                QStringLiteral("asl? %1 year old Male from California x%1 year old Female from New York ")
                    .arg(i);
        }
        QCOMPARE(text::expandProfileShorthand(text, false), expected);
    }

    void expandSlashesOnly()
    {
        const QString slashes = repeated(QStringLiteral("/"), TenMegabytes);
        QCOMPARE(text::expandProfileShorthand(slashes, false), slashes);
        const QString markers = repeated(QStringLiteral("/m/ "), TenMegabytes);
        QCOMPARE(text::expandProfileShorthand(markers, false),
                 repeated(QStringLiteral(" year old Male from  "), TenMegabytes / 4 * 21));
    }

    void rewriteText()
    {
        bool read = false;
        const text::RewriteDictionary dictionary(
            dictionaries::loadDictionaryFile(QStringLiteral(VOCALIA_ACRONYM_FILE), &read));
        QVERIFY(read);
        const QString chat = repeated(QStringLiteral("ok lol :) "), TenMegabytes / 4);
        const QString expected =
            repeated(QStringLiteral("OK hahahahah laughing out loud  smile  "), TenMegabytes / 40 * 39)
                .chopped(1);
        QCOMPARE(text::rewriteText(chat, dictionary), expected);

        const QString links = repeated(QStringLiteral("<a href=\"x"), TenMegabytes / 4);
        QCOMPARE(text::rewriteText(links, dictionary), links.toUpper());
    }

    void trimConversation()
    {
        const QString text = QStringLiteral("hello") + repeated(QStringLiteral("<B></B>"), TenMegabytes) +
                             QStringLiteral("</FONT></BODY></HTML>");
        RunState state;
        test::FakeEventPump pump;
        QCOMPARE(monitor::trimConversation(text, QStringLiteral("AIM_IMessage"), state, pump),
                 std::optional<QString>(QStringLiteral("hello")));
    }

    void splitNewText_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("piecesPerLine");
        QTest::newRow("AOL") << "AIM_IMessage"
                             << "<B>Bob</B>: hi<BR><B>me2</B>: yo<BR>" << 1;
        QTest::newRow("chat") << "AIM_ChatWnd"
                              << "<B>Ann</B>: hi<BR>" << 1;
        QTest::newRow("MSN") << "IMWindowClass"
                             << "Bob says:\r\nhi\r\nMe says:\r\nyo\r\n"
                             << 1;
    }

    void splitNewText()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, line);
        QFETCH(int, piecesPerLine);
        const qsizetype lines = TenMegabytes / line.size();
        RunState state;
        test::FakeEventPump pump;
        const QStringList pieces = monitor::splitNewText(
            windowClass, line.repeated(lines), QStringLiteral("Bob"), QStringLiteral("me2"), 0, state, pump);
        // The AOL texts end with a line break, which leaves one empty piece.
        const qsizetype extra = windowClass == u"IMWindowClass" ? 0 : 1;
        QCOMPARE(pieces.size(), lines * piecesPerLine + extra);
        QCOMPARE(pieces.first(),
                 windowClass == u"AIM_ChatWnd" ? QStringLiteral(" hi") : QStringLiteral("hi"));
    }
};

QTEST_GUILESS_MAIN(TestLargeInputs)
#include "tst_largeinputs.moc"

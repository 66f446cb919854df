#include "base/runstate.h"
#include "monitor/conversation.h"
#include "support/fakeeventpump.h"

#include <QTest>

using namespace vocalia;

namespace {

const QString notice =
    QStringLiteral("Never give out your password or credit card number in an instant message conversation.");

} // namespace

class TestConversation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trims_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasMarker");
        QTest::addColumn<QString>("expected");

        QTest::newRow("closing tags go")
            << "AIM_IMessage"
            << "<HTML><BODY>Bob: <B>hi</B></FONT></BODY></HTML>" << true << "<HTML><BODY>Bob: <B>hi";
        QTest::newRow("chat marker") << "AIM_ChatWnd"
                                     << "a<BR>b</B></BODY></HTML>x" << true << "a<BR>b";
        QTest::newRow("first marker counts") << "AIM_ChatWnd"
                                             << "a</BODY></HTML>b</BODY></HTML>" << true << "a";
        QTest::newRow("ends with text")
            << "AIM_IMessage"
            << "hi <B>x</B> there</FONT></BODY></HTML>" << true << "hi <B>x</B> there";
        QTest::newRow("no end marker") << "AIM_IMessage"
                                       << "<HTML><BODY>Bob: hi" << false << "";
        QTest::newRow("chat marker is not the message marker")
            << "AIM_IMessage"
            << "<HTML><BODY>Bob: hi</BODY></HTML>" << false << "";
        QTest::newRow("marker letter case counts") << "AIM_ChatWnd"
                                                   << "hi</body></html>" << false << "";
        QTest::newRow("MSN has no marker") << "IMWindowClass"
                                           << "hi</BODY></HTML>" << false << "";
        QTest::newRow(">' without '<'") << "AIM_ChatWnd"
                                        << "a>b></BODY></HTML>" << true << "a>b>";
        QTest::newRow("stray > left when no < remains") << "AIM_ChatWnd"
                                                        << "x>y><z></BODY></HTML>" << true << "x>y>";
        QTest::newRow("everything is tags") << "AIM_ChatWnd"
                                            << "<A><B></BODY></HTML>" << true << "";
        QTest::newRow("only the marker") << "AIM_IMessage"
                                         << "</FONT></BODY></HTML>" << true << "";
        QTest::newRow("empty") << "AIM_IMessage"
                               << "" << false << "";
    }

    void trims()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, text);
        QFETCH(bool, hasMarker);
        QFETCH(QString, expected);
        RunState state;
        test::FakeEventPump pump;
        const std::optional<QString> trimmed = monitor::trimConversation(text, windowClass, state, pump);
        QCOMPARE(trimmed.has_value(), hasMarker);
        if (hasMarker)
            QCOMPARE(*trimmed, expected);
        // Events run once after trimming, never without an end marker.
        QCOMPARE(pump.calls, hasMarker ? 1 : 0);
    }

    void trimStopsCuttingTagsWhenStopIsSet()
    {
        RunState state;
        state.stopRequested = true;
        test::FakeEventPump pump;
        QCOMPARE(monitor::trimConversation(QStringLiteral("hi<B>x</B></BODY></HTML>"),
                                           QStringLiteral("AIM_ChatWnd"), state, pump),
                 std::optional<QString>(QStringLiteral("hi<B>x</B>")));
        QCOMPARE(pump.calls, 1);
    }

    void splits_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("own");
        QTest::addColumn<int>("announce");
        QTest::addColumn<QStringList>("pieces");

        const QString im = QStringLiteral("AIM_IMessage");
        const QString chat = QStringLiteral("AIM_ChatWnd");
        const QString msn = QStringLiteral("IMWindowClass");

        // AOL one-to-one.
        QTest::newRow("AOL own line and empty rest") << im << "<B>Bob</B>: hi<BR><B>me2</B>: yo<BR>"
                                                     << "Bob"
                                                     << "me2" << 0 << QStringList{"hi", ""};
        QTest::newRow("AOL own line in any case") << im << "Bob: hi<BR>ME2: yo"
                                                  << "Bob"
                                                  << "Me2" << 0 << QStringList{"hi"};
        QTest::newRow("AOL empty own name drops lines with a colon") << im << "Bob: hi<BR>hello there"
                                                                     << "Bob"
                                                                     << "" << 0 << QStringList{"o there"};
        QTest::newRow("AOL own name must be followed by a colon") << im << "Bob: me2 is here"
                                                                  << "Bob"
                                                                  << "me2" << 0 << QStringList{"me2 is here"};
        QTest::newRow("AOL sender label found inside the line") << im << "<B>12:01 Bob</B>: hi: there"
                                                                << "Bob"
                                                                << "me2" << 0 << QStringList{"hi: there"};
        QTest::newRow("AOL without sender label cuts its length") << im << "Robert: hi"
                                                                  << "Bob"
                                                                  << "me2" << 0 << QStringList{"rt: hi"};
        QTest::newRow("AOL announcement in a one-to-one window kept")
            << im << "Bob has left the room."
            << "Bob"
            << "me2" << 1 << QStringList{"Bob has left the room."};
        QTest::newRow("AOL announcement in a one-to-one window dropped")
            << im << "Bob has left the room.<BR>Bob: bye"
            << "Bob"
            << "me2" << 0 << QStringList{"bye"};
        QTest::newRow("AOL <br> in lower case is no line break") << im << "Bob: a<br>Bob: b"
                                                                 << "Bob"
                                                                 << "me2" << 0 << QStringList{"aBob: b"};
        QTest::newRow("AOL markup stripped per line") << im << "<B>Bob</B>: <I>hi</I> <U>you</U><BR>"
                                                      << "Bob"
                                                      << "x" << 0 << QStringList{"hi you", ""};
        QTest::newRow("AOL empty text gives an empty piece") << im << ""
                                                             << "Bob"
                                                             << "me2" << 0 << QStringList{""};
        // AOL chat rooms.
        QTest::newRow("chat announced") << chat << "Ann has entered the room.<BR>Ann: hello"
                                        << "AOL Chat Room"
                                        << "me2" << 1 << QStringList{"Ann has entered the room.", " hello"};
        QTest::newRow("chat not announced") << chat << "Ann has entered the room.<BR>Ann: hello"
                                            << "AOL Chat Room"
                                            << "me2" << 0 << QStringList{" hello"};
        QTest::newRow("chat announce only at 1") << chat << "You have just entered room x."
                                                 << "AOL Chat Room"
                                                 << "" << -1 << QStringList{};
        QTest::newRow("chat keeps own lines") << chat << "me2: hi<BR>Ann: yo"
                                              << "AOL Chat Room"
                                              << "me2" << 0 << QStringList{" hi", " yo"};
        QTest::newRow("chat line without sender") << chat << "just text"
                                                  << "AOL Chat Room"
                                                  << "" << 0 << QStringList{"just text"};
        QTest::newRow("chat cut at the first colon and space") << chat << "Ann: 10: 30 ok"
                                                               << "AOL Chat Room"
                                                               << "" << 0 << QStringList{" 10: 30 ok"};
        // MSN: the sender's line and the message line go together.
        QTest::newRow("MSN line pairing") << msn << "Bob says:\r\nhi there\r\nMe says:\r\nok\r\n"
                                          << "Bob"
                                          << "me" << 0 << QStringList{"hi there"};
        QTest::newRow("MSN two messages") << msn << "Bob says:\r\nhi\r\nBob says:\r\nyou there?\r\n"
                                          << "Bob"
                                          << "" << 0 << QStringList{"hi", "you there?"};
        QTest::newRow("MSN three-line message slips the pairing")
            << msn << "Bob says:\r\nline1\r\nline2\r\nBob says:\r\nnext\r\n"
            << "Bob"
            << "" << 0 << QStringList{"line1"};
        QTest::newRow("MSN notice only") << msn << notice + "\r\n"
                                         << "Bob"
                                         << "" << 0 << QStringList{};
        QTest::newRow("MSN notice and six characters dropped")
            << msn << "old\r\n" + notice + "\r\n\r\n\r\nBob says:\r\nhi\r\n"
            << "Bob"
            << "" << 0 << QStringList{"hi"};
        QTest::newRow("MSN notice drops part of the next line") << msn << notice + "\r\nBob says:\r\nhi\r\n"
                                                                << "Bob"
                                                                << "" << 0 << QStringList{};
        QTest::newRow("MSN leading line break dropped") << msn << "\r\nBob says:\r\nhi\r\n"
                                                        << "Bob"
                                                        << "" << 0 << QStringList{"hi"};
        QTest::newRow("MSN status cut after ') :'") << msn << "Bob (Busy) : hey\r\nthere\r\n"
                                                    << "Bob"
                                                    << "" << 0 << QStringList{"y there"};
        QTest::newRow("MSN dash when no colon") << msn << "Bob xy - hi\r\n"
                                                << "Bob"
                                                << "" << 0 << QStringList{"hi"};
        QTest::newRow("MSN neither colon nor dash") << msn << "Bob xxx hi \r\n"
                                                    << "Bob"
                                                    << "" << 0 << QStringList{"xx hi  "};
        QTest::newRow("MSN says replaced ignoring case") << msn << "Bob (Away) : ab: x Says: y\r\n"
                                                         << "Bob"
                                                         << "" << 0 << QStringList{"x : y"};
        QTest::newRow("MSN sender letter case counts") << msn << "bob says:\r\nhi\r\n"
                                                       << "Bob"
                                                       << "" << 0 << QStringList{};
        QTest::newRow("MSN no line break") << msn << "Bob says: hi"
                                           << "Bob"
                                           << "" << 0 << QStringList{"hi"};
        QTest::newRow("MSN empty") << msn << ""
                                   << "Bob"
                                   << "" << 0 << QStringList{};
        QTest::newRow("unknown class") << "Notepad"
                                       << "Bob: hi"
                                       << "Bob"
                                       << "" << 0 << QStringList{};
    }

    void splits()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, text);
        QFETCH(QString, sender);
        QFETCH(QString, own);
        QFETCH(int, announce);
        QFETCH(QStringList, pieces);
        RunState state;
        test::FakeEventPump pump;
        QCOMPARE(monitor::splitNewText(windowClass, text, sender, own, announce, state, pump), pieces);

        QStringList piecesToSpeak{QStringLiteral("earlier")};
        monitor::splitNewText(windowClass, text, sender, own, announce, state, pump, piecesToSpeak);
        QCOMPARE(piecesToSpeak.size(), pieces.size() + 1);
        for (int i = 0; i < pieces.size(); ++i)
            QCOMPARE(piecesToSpeak.at(i + 1), pieces[i]);
    }

    void eventsRunOnceAfterTheAolLines_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<int>("calls");
        QTest::newRow("AOL") << "AIM_IMessage" << 1;
        QTest::newRow("chat") << "AIM_ChatWnd" << 1;
        QTest::newRow("MSN") << "IMWindowClass" << 0;
    }

    void eventsRunOnceAfterTheAolLines()
    {
        QFETCH(QString, windowClass);
        QFETCH(int, calls);
        RunState state;
        test::FakeEventPump pump;
        monitor::splitNewText(windowClass, QStringLiteral("Bob: a<BR>Bob: b<BR>Bob: c"),
                              QStringLiteral("Bob"), QStringLiteral("me"), 0, state, pump);
        QCOMPARE(pump.calls, calls);
    }

    void stopLeavesMarkupInAolLines()
    {
        RunState state;
        state.stopRequested = true;
        test::FakeEventPump pump;
        QCOMPARE(monitor::splitNewText(QStringLiteral("AIM_IMessage"), QStringLiteral("<B>Bob</B>: hi<BR>x"),
                                       QStringLiteral("Bob"), QStringLiteral("me"), 0, state, pump),
                 QStringList({QStringLiteral("ob</B>: hi<BR>"), QStringLiteral("")}));
    }

    // What is new in a text read again. A text read as the end of a longer
    // one moves on as the conversation grows; one read whole that no longer
    // holds what was seen was cleared or cut, and all of it is new.
    void textAfterSeen_data()
    {
        QTest::addColumn<QString>("seen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("endOnly");
        QTest::addColumn<QString>("fresh");
        QString history;
        for (int i = 0; i < 60; ++i)
            history += QStringLiteral("Old: line %1<BR>").arg(i);
        const QString moved = history.sliced(50);
        QTest::newRow("grown") << "a<BR>b"
                               << "a<BR>b<BR>c" << false << "<BR>c";
        QTest::newRow("cleared, read whole") << "a<BR>b"
                                             << "c" << false << "c";
        QTest::newRow("history cut by the client, read whole")
            << history << moved + "Bob: hi" << false << moved + "Bob: hi";
        QTest::newRow("end moved on") << history << moved + "Bob: hi" << true << "Bob: hi";
        QTest::newRow("end moved on, nothing new") << history << moved << true << "";
        QTest::newRow("end of another text") << history << "Bob: hi" << true << "Bob: hi";
        QTest::newRow("end of the same letter again and again")
            << QString(5000, 'a') << QString(4000, 'a') + "b" << true << "b";
        QTest::newRow("end of a letter repeated, after another")
            << QString(300, 'a') + "x" + QString(300, 'a') << QString(300, 'a') + "y" << true << "y";
        QTest::newRow("end of what was seen, after something else")
            << "abc" + history << "zzz" + history + "new" << true << "zzz" + history + "new";
    }

    void textAfterSeen()
    {
        QFETCH(QString, seen);
        QFETCH(QString, text);
        QFETCH(bool, endOnly);
        QFETCH(QString, fresh);
        QCOMPARE(monitor::textAfterSeen(text, seen, endOnly).toString(), fresh);
    }
};

QTEST_GUILESS_MAIN(TestConversation)
#include "tst_conversation.moc"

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
    // The rules are those of the client whose windows are of the class
    // (each client's own cases are with its source); a class no client
    // has, or a client without the rule, gives none.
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
        QTest::newRow("MSN has no marker") << "IMWindowClass"
                                           << "hi</BODY></HTML>" << false << "";
        QTest::newRow("unknown class") << "Notepad"
                                       << "hi</BODY></HTML>" << false << "";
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
        // Cutting the tags is linear and lets no events run.
        QCOMPARE(pump.calls, 0);
    }

    void splits_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("own");
        QTest::addColumn<int>("announce");
        QTest::addColumn<QStringList>("pieces");

        QTest::newRow("AOL own line and empty rest") << "AIM_IMessage"
                                                     << "<B>Bob</B>: hi<BR><B>me2</B>: yo<BR>"
                                                     << "Bob"
                                                     << "me2" << 0 << QStringList{"hi", ""};
        QTest::newRow("chat keeps own lines") << "AIM_ChatWnd"
                                              << "me2: hi<BR>Ann: yo"
                                              << "AOL Chat Room"
                                              << "me2" << 0 << QStringList{" hi", " yo"};
        QTest::newRow("MSN two messages") << "IMWindowClass"
                                          << "Bob says:\r\nhi\r\nBob says:\r\nyou there?\r\n"
                                          << "Bob"
                                          << "" << 0 << QStringList{"hi", "you there?"};
        QTest::newRow("MSN notice only") << "IMWindowClass" << notice + "\r\n"
                                         << "Bob"
                                         << "" << 0 << QStringList{};
        QTest::newRow("a view client's class") << "Pidgin"
                                               << "(01:00) bob: hi"
                                               << "bob"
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

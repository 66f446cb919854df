// The AOL client's chat rooms: the descriptor, and the rules that cut a
// room window's HTML into the messages spoken.
#include "sources/aolchat/aolchatsource.h"
#include "sources/windowrulesrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

class TestAolChatSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A window per room, all of it spoken as the room's one row; the
    // stored voice is under "C".
    void descriptor()
    {
        const SourceDescriptor &s = AolChatSource;
        QCOMPARE(s.caption, u"AOL IM - Chat");
        QCOMPARE(s.letter, u"C");
        QCOMPARE(s.buddies, BuddyListFill::ChatRoomRow);
        QCOMPARE(s.fillTag, u"wAOLC");
        QCOMPARE(s.row.name, u"AOL Chat Room");
        QVERIFY(s.row.subText.isEmpty());
        QVERIFY(s.windows);
        QCOMPARE(s.windows->windowClass, s.readerKind);
        QCOMPARE(s.windows->windowClass, u"AIM_ChatWnd");
        QCOMPARE(s.windows->roomSender, s.row.name);
        QCOMPARE(s.controls.size(), 1);
        QCOMPARE(s.controls.front().controlClass, s.windows->textClass);
        QCOMPARE(s.controls.front().windowClasses.front(), s.windows->windowClass);
    }

    void trims_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasMarker");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chat marker") << "a<BR>b</B></BODY></HTML>x" << true << "a<BR>b";
        QTest::newRow("first marker counts") << "a</BODY></HTML>b</BODY></HTML>" << true << "a";
        QTest::newRow("marker letter case counts") << "hi</body></html>" << false << "";
        QTest::newRow(">' without '<'") << "a>b></BODY></HTML>" << true << "a>b>";
        QTest::newRow("stray > left when no < remains") << "x>y><z></BODY></HTML>" << true << "x>y>";
        QTest::newRow("everything is tags") << "<A><B></BODY></HTML>" << true << "";
    }
    void trims()
    {
        QFETCH(QString, text);
        QFETCH(bool, hasMarker);
        QFETCH(QString, expected);
        WindowRulesRig rig(*AolChatSource.windows);
        const std::optional<QString> trimmed = rig.trim(text);
        QCOMPARE(trimmed.has_value(), hasMarker);
        if (hasMarker)
            QCOMPARE(*trimmed, expected);
        // Events run once after trimming, never without an end marker.
        // Cutting the tags is linear and lets no events run.
        QCOMPARE(rig.pump.calls, 0);
    }

    void trimStopsCuttingTagsWhenStopIsSet()
    {
        WindowRulesRig rig(*AolChatSource.windows);
        rig.state.stopRequested = true;
        QCOMPARE(rig.trim(QStringLiteral("hi<B>x</B></BODY></HTML>")),
                 std::optional<QString>(QStringLiteral("hi<B>x</B>")));
        QCOMPARE(rig.pump.calls, 0);
    }

    void splits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("own");
        QTest::addColumn<int>("announce");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("announced") << "Ann has entered the room.<BR>Ann: hello"
                                   << "me2" << 1 << QStringList{"Ann has entered the room.", " hello"};
        QTest::newRow("not announced") << "Ann has entered the room.<BR>Ann: hello"
                                       << "me2" << 0 << QStringList{" hello"};
        QTest::newRow("announce only at 1") << "You have just entered room x."
                                            << "" << -1 << QStringList{};
        QTest::newRow("keeps own lines") << "me2: hi<BR>Ann: yo"
                                         << "me2" << 0 << QStringList{" hi", " yo"};
        QTest::newRow("line without sender") << "just text"
                                             << "" << 0 << QStringList{"just text"};
        QTest::newRow("cut at the first colon and space") << "Ann: 10: 30 ok"
                                                          << "" << 0 << QStringList{" 10: 30 ok"};
    }
    void splits()
    {
        QFETCH(QString, text);
        QFETCH(QString, own);
        QFETCH(int, announce);
        WindowRulesRig rig(*AolChatSource.windows);
        QTEST(rig.split(text, QStringLiteral("AOL Chat Room"), own, announce), "pieces");
    }

    void noEventsRunWhileTheLinesAreSplit()
    {
        WindowRulesRig rig(*AolChatSource.windows);
        rig.split(QStringLiteral("Bob: a<BR>Bob: b<BR>Bob: c"), QStringLiteral("Bob"), QStringLiteral("me"),
                  0);
        QCOMPARE(rig.pump.calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestAolChatSource)
#include "tst_aolchatsource.moc"

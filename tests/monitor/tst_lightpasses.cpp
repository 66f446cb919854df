// The poll's tick while the chat client's announcements come in: it looks
// for windows and conversations that appeared or closed, leaves the texts of
// those seen to the announcements and reads them all only every few
// seconds; without a working watch every tick reads everything.
#include "monitor/windowreader.h"
#include "support/viewrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::monitor;
using namespace vocalia::test;

Q_DECLARE_METATYPE(vocalia::Announcing)

class TestLightPasses : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ticksReadWhatAnnouncementsDoNotTell_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("announces");
        QTest::addColumn<Announcing>("watch");
        QTest::addColumn<bool>("light");
        QTest::newRow("Pidgin followed") << "Pidgin" << true << Announcing::Followed << true;
        QTest::newRow("Pidgin heard") << "Pidgin" << true << Announcing::Heard << true;
        QTest::newRow("Konversation followed") << "Konversation" << true << Announcing::Followed << true;
        QTest::newRow("Pidgin, watch lost") << "Pidgin" << true << Announcing::No << false;
        QTest::newRow("Konversation, watch lost") << "Konversation" << true << Announcing::No << false;
        QTest::newRow("Pidgin, nothing announced") << "Pidgin" << false << Announcing::Followed << false;
    }
    void ticksReadWhatAnnouncementsDoNotTell()
    {
        QFETCH(QString, source);
        QFETCH(bool, announces);
        QFETCH(Announcing, watch);
        QFETCH(bool, light);
        ViewRig rig(source);
        rig.desktop.announcesChanges = announces;
        const WindowHandle room = rig.view(QStringLiteral("#test"));
        rig.say(room, QStringLiteral("bob"), QStringLiteral("old news"));
        const WindowHandle query = rig.view(QStringLiteral("bob"));
        qint64 clock = 0;
        Program &p = rig.start();
        p.reader().setClock([&clock] { return clock; });
        rig.pass();
        rig.desktop.watchState = watch;
        int seenRead = 0;
        rig.desktop.onCall = [&](const QString &, WindowHandle window) {
            seenRead += window == room || window == query;
        };

        // A message whose announcement was lost.
        rig.say(room, QStringLiteral("bob"), QStringLiteral("unannounced"));
        p.pollTick();
        QCOMPARE(seenRead == 0, light);
        const QStringList unannounced{QStringLiteral("UNANNOUNCED")};
        QCOMPARE(rig.speech.spoken, light ? QStringList() : unannounced);

        // A conversation and a window that appeared are read on every tick.
        rig.view(QStringLiteral("carol"), {rig.line(QStringLiteral("carol"), QStringLiteral("new query"))});
        const WindowHandle other = rig.desktop.addWindow(rig.windowClass, QStringLiteral("#other"));
        rig.desktop.addView(other, QStringLiteral("#other"),
                            rig.line(QStringLiteral("dave"), QStringLiteral("new window")));
        p.pollTick();
        QCOMPARE(seenRead == 0, light);
        const QStringList appeared{QStringLiteral("NEW QUERY"), QStringLiteral("NEW WINDOW")};
        QCOMPARE(rig.speech.spoken, light ? appeared : unannounced + appeared);

        // Everything is read in full once the last full read is old enough.
        clock += WindowReader::FullReadMs - 1;
        p.pollTick();
        QCOMPARE(seenRead == 0, light);
        clock += 1;
        p.pollTick();
        QVERIFY(seenRead > 0);
        QCOMPARE(rig.speech.spoken, light ? appeared + unannounced : unannounced + appeared);

        // A window that closed is noticed: its conversations are forgotten.
        rig.desktop.close(rig.window);
        p.pollTick();
        QCOMPARE(p.buddyProfiles().conversations().seen.size(), 1);
        QCOMPARE(rig.speech.spoken.size(), 3);
    }

    // The poll timer's ticks are light ones; an announcement still has
    // everything read at once.
    void pollTimerTicksLeaveTextsToAnnouncements()
    {
        ViewRig rig;
        const WindowHandle room = rig.view(QStringLiteral("#test"));
        rig.say(room, QStringLiteral("bob"), QStringLiteral("old news"));
        Program &p = rig.start();
        p.reader().setClock([] { return qint64(0); });
        int listings = 0;
        int roomReads = 0;
        rig.desktop.onCall = [&](const QString &call, WindowHandle window) {
            listings += call == u"conversationViews";
            roomReads += window == room;
        };
        // Polling starts with a full pass, what is shown taken in.
        p.setPollInterval(10);
        p.startPolling();
        QTRY_VERIFY_WITH_TIMEOUT(listings >= 1 && roomReads > 0, 30000);
        const int firstReads = roomReads;
        const int ticksFrom = listings;
        QTRY_VERIFY_WITH_TIMEOUT(listings >= ticksFrom + 3, 30000);
        QCOMPARE(roomReads, firstReads);
        rig.say(room, QStringLiteral("bob"), QStringLiteral("announced"));
        rig.desktop.announceChange(rig.windowClass);
        QTRY_COMPARE_WITH_TIMEOUT(rig.speech.spoken, QStringList{"ANNOUNCED"}, 30000);
        p.stopPolling();
    }
};

QTEST_GUILESS_MAIN(TestLightPasses)
#include "tst_lightpasses.moc"

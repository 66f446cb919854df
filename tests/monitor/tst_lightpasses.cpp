// What a pass over Pidgin or Konversation reads. The poll's tick while the
// client's announcements come in looks for windows that appeared or closed
// and leaves the windows seen to the announcements (a new conversation is
// announced too); every few seconds it reads everything. Without a working
// watch every tick reads everything. Another client's windows are never
// read.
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
        // Walking past the window seen is all a light tick does with it.
        int seenRead = 0;
        rig.desktop.onCall = [&](const QString &call, WindowHandle window) {
            seenRead += call != u"hasClass" && call != u"nextWindow" &&
                        (window == rig.window || window == room || window == query);
        };

        // A message whose announcement was lost.
        rig.say(room, QStringLiteral("bob"), QStringLiteral("unannounced"));
        p.pollTick();
        QCOMPARE(seenRead == 0, light);
        const QStringList unannounced{QStringLiteral("UNANNOUNCED")};
        QCOMPARE(rig.speech.spoken, light ? QStringList() : unannounced);

        // A window that appeared is read on every tick; a conversation that
        // appeared unannounced in one seen, on the next full read.
        rig.view(QStringLiteral("carol"), {rig.line(QStringLiteral("carol"), QStringLiteral("new query"))});
        const WindowHandle other = rig.desktop.addWindow(rig.windowClass, QStringLiteral("#other"));
        rig.desktop.addView(other, QStringLiteral("#other"),
                            rig.line(QStringLiteral("dave"), QStringLiteral("new window")));
        p.pollTick();
        QCOMPARE(seenRead == 0, light);
        const QStringList newQuery{QStringLiteral("NEW QUERY")};
        const QStringList newWindow{QStringLiteral("NEW WINDOW")};
        QCOMPARE(rig.speech.spoken, light ? newWindow : unannounced + newQuery + newWindow);

        // Everything is read in full once the last full read is old enough.
        clock += WindowReader::FullReadMs - 1;
        p.pollTick();
        QCOMPARE(seenRead == 0, light);
        clock += 1;
        p.pollTick();
        QVERIFY(seenRead > 0);
        QCOMPARE(rig.speech.spoken,
                 light ? newWindow + unannounced + newQuery : unannounced + newQuery + newWindow);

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
        int passes = 0;
        int listings = 0;
        rig.desktop.onCall = [&](const QString &call, WindowHandle) {
            passes += call == u"findWindow";
            listings += call == u"conversationViews";
        };
        // Polling starts with a full pass, what is shown taken in; by the
        // second tick after it that pass has run.
        p.setPollInterval(10);
        p.startPolling();
        QTRY_VERIFY_WITH_TIMEOUT(passes >= 3, 30000);
        const int listed = listings;
        QVERIFY(listed >= 1);
        const int ticksFrom = passes;
        QTRY_VERIFY_WITH_TIMEOUT(passes >= ticksFrom + 3, 30000);
        QCOMPARE(listings, listed);
        rig.say(room, QStringLiteral("bob"), QStringLiteral("announced"));
        rig.desktop.announceChange(rig.windowClass);
        QTRY_COMPARE_WITH_TIMEOUT(rig.speech.spoken, QStringList{"ANNOUNCED"}, 30000);
        p.stopPolling();
    }

    void anotherClientsWindowsAreLeftAlone_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("otherClass");
        QTest::newRow("Pidgin beside Konversation") << "Pidgin"
                                                    << "konversation";
        QTest::newRow("Konversation beside Pidgin") << "Konversation"
                                                    << "Pidgin";
    }
    void anotherClientsWindowsAreLeftAlone()
    {
        QFETCH(QString, source);
        QFETCH(QString, otherClass);
        ViewRig rig(source);
        const WindowHandle room = rig.view(QStringLiteral("#test"));
        // The other client's window comes after this one's in the walk.
        const WindowHandle other = rig.desktop.addWindow(otherClass, QStringLiteral("#elsewhere"));
        const WindowHandle elsewhere = rig.desktop.addView(other, QStringLiteral("#elsewhere"));
        // Walking past it is all that is done with it.
        int otherCalls = 0;
        rig.desktop.onCall = [&](const QString &call, WindowHandle window) {
            otherCalls +=
                call != u"hasClass" && call != u"nextWindow" && (window == other || window == elsewhere);
        };
        rig.start();
        rig.pass();
        rig.say(room, QStringLiteral("bob"), QStringLiteral("here"));
        rig.say(elsewhere, QStringLiteral("bob"), QStringLiteral("elsewhere"));
        rig.desktop.setText(elsewhere, rig.desktop.textOf(elsewhere) + u'\n' +
                                           rig.line(QStringLiteral("bob"), QStringLiteral("also elsewhere")));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"HERE"});
        QCOMPARE(otherCalls, 0);
        QCOMPARE(rig.program->buddyProfiles().conversations().seen.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLightPasses)
#include "tst_lightpasses.moc"

// Vocalia reading desktop notifications as a user runs it: its own desktop
// session with Debian's notification-daemon, notify-send posting from
// processes of their own, and what Vocalia spoke read from its log.
#include "support/desktopsession.h"
#include "support/notificationdaemon.h"
#include "support/pulseserver.h"
#include "support/vocaliarun.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

// One desktop session, sound server and notification daemon serve the whole class. Vocalia itself
// is started inside the test, in the session's environment and on that sound server. The daemon is
// declared last, so it is destroyed before the session it runs in.
class TestNotificationsEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Checked before anything is started, so a machine without the tools skips the tests
        // instead of failing them.
        if (DesktopSession::missingTools() || NotificationDaemon::missing())
            QSKIP("needs Xvfb, dbus-daemon, notification-daemon and notify-send");
        const QString failure = m_session.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorString()));
        // The daemon runs in the session's environment, so the session has to be up first.
        const QString daemon = m_daemon.start(m_session.environment());
        QVERIFY2(daemon.isEmpty(), qPrintable(daemon));
    }

    // A chat program's notification is spoken once, even posted twice; a
    // notification of another program is not; the program then closes as
    // usual.
    void listedProgramsAreSpokenOnce()
    {
        VocaliaRun vocalia(m_session.environment(), m_pulse);
        const QString started = vocalia.start(QStringLiteral("Desktop notifications"),
                                              {{QStringLiteral("MTimer"), QStringLiteral("100")}});
        QVERIFY2(started.isEmpty(), qPrintable(started));
        // Posting waits for this log line, since a notification sent before the watch begins could
        // pass unheard.
        QTRY_VERIFY2_WITH_TIMEOUT(
            vocalia.log().contains(QStringLiteral("NOTE: Watching the desktop notifications.")),
            qPrintable(vocalia.log()), 20000);

        const QProcessEnvironment env = m_session.environment();
        QVERIFY(NotifySend(env, QStringLiteral("Telegram Desktop"), QStringLiteral("bob"),
                           QStringLiteral("hello <b>there</b> friend")));
        // Program, title and body equal the post above, which makes this one the repeat.
        QVERIFY(NotifySend(env, QStringLiteral("Telegram Desktop"), QStringLiteral("bob"),
                           QStringLiteral("hello <b>there</b> friend")));
        QVERIFY(NotifySend(env, QStringLiteral("Power"), QStringLiteral("Battery low"),
                           QStringLiteral("five percent left")));
        // Posted last as an end marker: once it is heard, the earlier posts have had their turn
        // and their absence means something.
        QVERIFY(NotifySend(env, QStringLiteral("Element"), QStringLiteral("carol"),
                           QStringLiteral("see you soon")));
        QTRY_VERIFY2_WITH_TIMEOUT(vocalia.spoken().contains(QStringLiteral("SEE YOU SOON")),
                                  qPrintable(vocalia.log()), 20000);
        const QStringList spoken = vocalia.spoken();
        // Counts whole entries, so the text must be logged in capitals, without the bold tags and
        // with nothing added.
        QCOMPARE(spoken.count(QStringLiteral("HELLO THERE FRIEND")), 1);
        QVERIFY2(spoken.filter(QStringLiteral("FIVE PERCENT")).isEmpty(), qPrintable(vocalia.log()));
        // indexOf() gives -1 for a missing entry, which would pass this comparison; the count
        // above has already ruled that out.
        QVERIFY2(spoken.indexOf(QStringLiteral("HELLO THERE FRIEND")) <
                     spoken.indexOf(QStringLiteral("SEE YOU SOON")),
                 qPrintable(vocalia.log()));

        QVERIFY2(vocalia.stop(), qPrintable(vocalia.log()));
    }

private:
    DesktopSession m_session;
    PulseServer m_pulse;
    NotificationDaemon m_daemon;
};

QTEST_GUILESS_MAIN(TestNotificationsEndToEnd)
#include "tst_notificationsendtoend.moc"

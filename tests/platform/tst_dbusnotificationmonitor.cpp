// The desktop notification watch against a real session bus: its own
// dbus-daemon, Debian's notification-daemon answering the calls, and
// notify-send (or a plain bus call) posting as chat programs do.
#include "base/notificationqueue.h"
#include "platform/dbus/dbusnotificationmonitor.h"
#include "support/desktopsession.h"
#include "support/notificationdaemon.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

namespace {

// Takes what the watch hands over until the last one has the marker as its
// summary (notifications come in order, so all before it are in too).
QList<DesktopNotification> takeUntil(DbusNotificationMonitor &watch, const QString &marker)
{
    QList<DesktopNotification> taken;
    // If the marker does not come in time, what was gathered so far is returned and the caller's
    // size check fails, instead of the test hanging.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // A take hands over what has come since the one before, so the batches are added up.
        taken += watch.takeNotifications();
        // Only the last entry is looked at, so the marker has to be the last notification a test
        // posts.
        if (!taken.isEmpty() && taken.last().summary == marker)
            break;
        // Waits with the event loop running, which lets the arrival handler be called in the
        // meantime.
        QTest::qWait(50);
    }
    return taken;
}

// A Notify call made straight on the bus, with arguments notify-send cannot
// give.
QDBusMessage notifyCall(const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call.setArguments(arguments);
    return call;
}

QVariantList notifyArguments(const QString &app, const QString &summary, const QString &body)
{
    // The bus checks argument types by signature, so the replaced id must be a uint and the
    // timeout an int; a plain 0 for the id would make a different signature.
    return {app, uint(0), QString(), summary, body, QStringList(), QVariantMap(), int(1000)};
}

} // namespace

// The tests share one session bus and one notification service, started once before the first
// test. Each test creates its own watch, so what one leaves untaken does not reach the next.
class TestDbusNotificationMonitor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Skipping in initTestCase() skips the whole class, so a machine without these tools
        // reports a skip and not a row of failures.
        if (DesktopSession::missingTools() || NotificationDaemon::missing())
            QSKIP("needs Xvfb, dbus-daemon, notification-daemon and notify-send");
        const QString failure = m_session.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The session must be running first, because the daemon is started in its environment.
        // Both calls return an empty string on success and the reason otherwise.
        const QString daemon = m_daemon.start(m_session.environment());
        QVERIFY2(daemon.isEmpty(), qPrintable(daemon));
    }

    void handsOverEachNotificationOnce()
    {
        DbusNotificationMonitor watch(m_session.busAddress());
        int arrivals = 0;
        // Set before the watch starts, so that the first arrival is counted as well.
        watch.setArrivalHandler([&arrivals] { ++arrivals; });
        watch.startWatching();
        QVERIFY(watch.watching());
        const QProcessEnvironment env = m_session.environment();
        QVERIFY(NotifySend(env, QStringLiteral("Telegram Desktop"), QStringLiteral("bob"),
                           QStringLiteral("hello <b>there</b>")));
        QVERIFY(NotifySend(env, QStringLiteral("Power"), QStringLiteral("Battery low"),
                           QStringLiteral("5% left")));
        QVERIFY(
            NotifySend(env, QStringLiteral("Signal"), QStringLiteral("Zoë"), QStringLiteral("ça va? 你好")));
        const QList<DesktopNotification> taken = takeUntil(watch, QStringLiteral("Zoë"));
        QCOMPARE(taken.size(), 3);
        // The body's markup is handed over as it was sent; turning it into plain text is not the
        // watch's task.
        QCOMPARE(taken[0], (DesktopNotification{QStringLiteral("Telegram Desktop"), QStringLiteral("bob"),
                                                QStringLiteral("hello <b>there</b>"), 0}));
        QCOMPARE(taken[1].appName, QStringLiteral("Power"));
        QCOMPARE(taken[1].summary, QStringLiteral("Battery low"));
        QCOMPARE(taken[2].body, QStringLiteral("ça va? 你好"));
        // Each batch read off the bus was announced on the event loop.
        QVERIFY(arrivals >= 1);
        // The three posts may be read in one batch or one by one, so the exact count depends on
        // timing.
        QVERIFY(arrivals <= 3);
    }

    void oversizedAndMistypedCalls()
    {
        DbusNotificationMonitor watch(m_session.busAddress());
        watch.startWatching();
        QVERIFY(watch.watching());
        // The direct calls go out on the process's own session bus. The test relies on this being
        // the same bus that the watch was given by address.
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        // 1048576 characters, meant to be far beyond the limit checked at the end: a body that
        // long is cut to TextLimit, not dropped.
        const QString huge(1024 * 1024, u'x');
        QDBusMessage reply =
            bus.call(notifyCall(notifyArguments(QStringLiteral("Slack"), QStringLiteral("bob"), huge)),
                     QDBus::Block, 20000);
        // A proper reply shows that the service took the huge call, so the bus did carry it and
        // the watch had a chance to see it.
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // Arguments of the wrong types are not a notification (the service
        // refuses them as well).
        bus.call(notifyCall({int(1), QStringLiteral("x"), QString(), QStringLiteral("wrong"), QString()}),
                 QDBus::Block, 20000);
        // Here just the summary has the wrong type, a number where text belongs; the call before
        // it is wrong from its first argument and is also too short.
        bus.call(notifyCall({QStringLiteral("Slack"), uint(0), QString(), int(5), QStringLiteral("body")}),
                 QDBus::Block, 20000);
        QVERIFY(NotifySend(m_session.environment(), QStringLiteral("Slack"), QStringLiteral("marker"),
                           QStringLiteral("end")));
        const QList<DesktopNotification> taken = takeUntil(watch, QStringLiteral("marker"));
        // The long message and the marker. The two mistyped calls were posted between them, so
        // they would be in the list by now if the watch had accepted them.
        QCOMPARE(taken.size(), 2);
        QCOMPARE(taken[0].summary, QStringLiteral("bob"));
        QCOMPARE(taken[0].body, QString(NotificationQueue::TextLimit, u'x'));
    }

    void stoppedWatchForgetsAndMissesWhatComes()
    {
        DbusNotificationMonitor watch(m_session.busAddress());
        watch.startWatching();
        const QProcessEnvironment env = m_session.environment();
        QVERIFY(NotifySend(env, QStringLiteral("Gajim"), QStringLiteral("first"), QStringLiteral("a")));
        // Waiting for this one proves that the watch is receiving before the next steps depend on
        // it.
        QCOMPARE(takeUntil(watch, QStringLiteral("first")).size(), 1);
        QVERIFY(NotifySend(env, QStringLiteral("Gajim"), QStringLiteral("untaken"), QStringLiteral("b")));
        // Posted while watching but not taken before the watch stopped.
        watch.stopWatching();
        QVERIFY(!watch.watching());
        QVERIFY(NotifySend(env, QStringLiteral("Gajim"), QStringLiteral("unwatched"), QStringLiteral("c")));
        // The same object is started again, so stopping must leave it able to watch anew.
        watch.startWatching();
        QVERIFY(NotifySend(env, QStringLiteral("Gajim"), QStringLiteral("again"), QStringLiteral("d")));
        const QList<DesktopNotification> taken = takeUntil(watch, QStringLiteral("again"));
        // Just "again" is left. "untaken" was dropped by the stop and "unwatched" came while
        // nobody watched; either one would raise the count.
        QCOMPARE(taken.size(), 1);
    }

    void unreachableBusIsSaidOnce()
    {
        // Nothing listens at this path, so the connection itself fails, unlike in the next test,
        // where the bus answers but refuses.
        DbusNotificationMonitor watch(QStringLiteral("unix:path=/nonexistent/vocalia-no-bus"));
        failsSayingOnce(watch, QStringLiteral("the session bus cannot be reached"));
    }

    // A bus whose policy forbids watching it (the session bus's own policy
    // plus one rule): said once, nothing taken.
    void refusedWatchIsSaidOnce()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString config = dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // In a bus policy a later rule overrides an earlier one, so the deny has to stay last.
        // Clients can still connect and talk to each other; what is refused is a call to the
        // Monitoring interface.
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=" +
                   dir.path().toLocal8Bit() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/>"
                   "<deny send_destination=\"org.freedesktop.DBus\" "
                   "send_interface=\"org.freedesktop.DBus.Monitoring\"/></policy></busconfig>\n");
        // Closing writes out what is still buffered; the daemon started next reads this file.
        file.close();
        QProcess bus;
        // Staying in the foreground keeps the daemon this process's child, so kill() below reaches
        // it. The address is printed to standard output, since the folder given in the
        // configuration does not name the socket itself.
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted());
        QVERIFY(waitForLine(bus));
        // The printed line ends in a line break, which must not become part of the address.
        const QString address = QString::fromLocal8Bit(bus.readLine()).trimmed();

        DbusNotificationMonitor watch(address);
        failsSayingOnce(watch, QStringLiteral("the session bus does not let the program watch it"));
        bus.kill();
        bus.waitForFinished();
    }

private:
    // The watch cannot start: it says why once, however often it is asked
    // to start, and takes nothing.
    static void failsSayingOnce(DbusNotificationMonitor &watch, const QString &why)
    {
        // Has to be set up before the first start. It also makes the test fail if the warning does
        // not come, so the reason is checked and not just hidden. The reason is escaped because it
        // is plain text, not a pattern.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Desktop notifications cannot be read: ") +
                                                QRegularExpression::escape(why)));
        watch.startWatching();
        QVERIFY(!watch.watching());
        // Set only after the one expected warning; from here on a repeated one fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Desktop notifications")));
        for (int i = 0; i < 5; ++i)
            watch.startWatching();
        QVERIFY(!watch.watching());
        QVERIFY(watch.takeNotifications().isEmpty());
    }

    static bool waitForLine(QProcess &process)
    {
        // A whole line is needed, since a partly read address would be useless. The short waits
        // add up to at most about 20 seconds, and the caller checks the result.
        QDeadlineTimer deadline(20000);
        while (!process.canReadLine() && !deadline.hasExpired())
            process.waitForReadyRead(100);
        return process.canReadLine();
    }

    // Members are destroyed in reverse order, so the daemon goes before the session whose bus it
    // uses. Keep the two in this order.
    DesktopSession m_session;
    NotificationDaemon m_daemon;
};

QTEST_GUILESS_MAIN(TestDbusNotificationMonitor)
#include "tst_dbusnotificationmonitor.moc"

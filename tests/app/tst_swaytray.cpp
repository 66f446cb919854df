// The real program natively on sway (headless, run as an ordinary user, with
// its bar as the tray host on a session bus of the test's own): a start
// minimised to the tray leaves only the tray icon, and activating the icon
// brings the window back under the app id of its menu entry.
#include "base/buildinfo.h"

#include "support/waylandleaks.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const QString MainTitle = QStringLiteral("Vocalia! v3.8");
const QString Watcher = QStringLiteral("org.kde.StatusNotifierWatcher");

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(5000);
}

// Any user may connect: sway's bar runs as another user than the program.
const char BusConfig[] =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:tmpdir=/tmp</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow user=\"*\"/>\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

} // namespace

class TestSwayTray : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        for (const char *tool : {"sway", "swaymsg", "swaybar", "dbus-daemon", "setpriv"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
        }
        QVERIFY(startBus());
        QVERIFY(startSway());
    }

    void cleanupTestCase()
    {
        stop(m_sway);
        stop(m_bus);
    }

    void minimisedStartGoesToTheTrayAndComesBack()
    {
        QTemporaryDir home;
        QSettings ini(home.filePath(QStringLiteral("config/Vocalia!/Vocalia!.ini")), QSettings::IniFormat);
        for (const auto &[key, value] : {std::pair{"QHShow", "1"}, {"Tray", "1"}, {"StartMin", "True"}})
            ini.setValue(QStringLiteral("Settings/") + QLatin1String(key), QLatin1String(value));
        ini.sync();
        QProcess app;
        QVERIFY(startVocalia(app, home));
        QString item;
        QTRY_VERIFY_WITH_TIMEOUT(!(item = trayItem()).isEmpty(), 20000);
        const QString transcript = readFile(home.filePath(QStringLiteral("spoken.log")));
        QVERIFY2(!transcript.contains(QStringLiteral("No tray")), qPrintable(transcript));
        // It would have been mapped by now: it was asked for before the icon.
        QVERIFY2(!windowTree().contains(MainTitle), qPrintable(windowTree()));

        // The icon activated, as a click on it in the bar does.
        const QString service = item.section(u'/', 0, 0);
        const QString path = u'/' + item.section(u'/', 1);
        QDBusMessage activate = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
        activate << 0 << 0;
        const QDBusMessage reply = bus().call(activate);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        const QString appId =
            QStringLiteral("\"app_id\": \"%1\"").arg(QString::fromUtf16(vocalia::buildinfo::AppId));
        QTRY_VERIFY2_WITH_TIMEOUT(windowTree().contains(MainTitle) && windowTree().contains(appId),
                                  qPrintable(windowTree()), 20000);
        ::kill(static_cast<pid_t>(app.processId()), SIGINT);
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
    }

private:
    QDBusConnection bus() const
    {
        return QDBusConnection::connectToBus(m_busAddress, QStringLiteral("sway-bus"));
    }

    bool startBus()
    {
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly) || config.write(BusConfig) < 0)
            return false;
        config.close();
        m_bus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted())
            return false;
        while (!m_bus.canReadLine() && m_bus.waitForReadyRead(30000)) {
        }
        m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
        return !m_busAddress.isEmpty();
    }

    // sway refuses to run as root: then it runs as nobody, in a runtime
    // folder of that user's, ended with the test.
    bool startSway()
    {
        const QString runtime = m_dir.filePath(QStringLiteral("sway"));
        QDir().mkdir(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile config(m_dir.filePath(QStringLiteral("sway.conf")));
        if (!config.open(QIODevice::WriteOnly) ||
            config.write("xwayland disable\nbar {\n  position top\n}\n") < 0)
            return false;
        config.close();
        config.setPermissions(config.permissions() | QFileDevice::ReadOther);
        QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFileDevice::ExeOther);
        QStringList command{QStringLiteral("sway"), QStringLiteral("-c"), config.fileName()};
        if (::geteuid() == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            if (!nobody || ::chown(runtime.toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid) != 0)
                return false;
            command = QStringList{QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                                  QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--pdeathsig"),
                                  QStringLiteral("TERM")} +
                      command;
            command.prepend(QStringLiteral("setpriv"));
        }
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), runtime);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        m_sway.setProcessEnvironment(env);
        m_sway.setStandardOutputFile(m_dir.filePath(QStringLiteral("sway.log")));
        m_sway.setStandardErrorFile(m_dir.filePath(QStringLiteral("sway.log")));
        m_sway.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_sway.start(command.takeFirst(), command);
        if (!m_sway.waitForStarted())
            return false;
        // Up once its bar hosts the tray.
        const bool up = QTest::qWaitFor(
            [&] {
                return m_sway.state() == QProcess::Running &&
                       bus().interface()->isServiceRegistered(Watcher).value() &&
                       !socket(QStringLiteral("wayland-")).isEmpty() &&
                       !socket(QStringLiteral("sway-ipc.")).isEmpty();
            },
            60000);
        if (!up)
            qWarning("%s", qPrintable(readFile(m_dir.filePath(QStringLiteral("sway.log")))));
        return up;
    }
    // The socket in sway's runtime folder whose name starts so.
    QString socket(const QString &start) const
    {
        const QDir runtime(m_dir.filePath(QStringLiteral("sway")));
        for (const QString &name : runtime.entryList(QDir::System)) {
            if (name.startsWith(start) && !name.endsWith(QStringLiteral(".lock")))
                return runtime.filePath(name);
        }
        return {};
    }
    bool startVocalia(QProcess &app, const QTemporaryDir &home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("VOCALIA_TRANSCRIPT"), home.filePath(QStringLiteral("spoken.log")));
        env.insert(QStringLiteral("VOCALIA_HEADLESS"), QStringLiteral("1"));
        QDir(home.path())
            .mkdir(QStringLiteral("runtime"),
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket(QStringLiteral("wayland-")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        // Qt's tray icon on the bus (its StatusNotifierItem) leaves an object
        // of Qt DBus behind at exit, its stack cut short inside the library.
        if (!vocalia::test::suppressQtWaylandLeaks(env, home.path(), "leak:libQt6DBus.so\n"))
            return false;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(QStringLiteral(VOCALIA_BIN_DIR "/vocalia"), {});
        return app.waitForStarted() && QTest::qWaitFor(
                                           [&] {
                                               return readFile(home.filePath(QStringLiteral("spoken.log")))
                                                   .contains("NOTE: Vocalia is running.");
                                           },
                                           60000);
    }
    // The first item the tray host's watcher knows ("service/path"), empty
    // when none.
    QString trayItem() const
    {
        QDBusMessage get = QDBusMessage::createMethodCall(Watcher, QStringLiteral("/StatusNotifierWatcher"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << Watcher << QStringLiteral("RegisteredStatusNotifierItems");
        const QDBusMessage reply = bus().call(get);
        if (reply.arguments().isEmpty())
            return {};
        const QStringList items = reply.arguments().first().value<QDBusVariant>().variant().toStringList();
        return items.isEmpty() ? QString() : items.first();
    }
    // sway's windows as swaymsg shows them.
    QString windowTree() const
    {
        QProcess swaymsg;
        swaymsg.start(QStringLiteral("swaymsg"), {QStringLiteral("-s"), socket(QStringLiteral("sway-ipc.")),
                                                  QStringLiteral("-t"), QStringLiteral("get_tree")});
        return swaymsg.waitForFinished(10000) ? QString::fromUtf8(swaymsg.readAllStandardOutput())
                                              : QString();
    }

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_sway;
    QString m_busAddress;
};

QTEST_GUILESS_MAIN(TestSwayTray)
#include "tst_swaytray.moc"

// The real program on a real Wayland compositor (weston's headless backend,
// one of the test's own): natively, its window shows under the app id of
// its menu entry; a start minimised to the tray, with no tray on this
// desktop, leaves the window minimised instead of hidden; and where neither
// the compositor nor an X server Qt would try can be reached, a sentence and
// status 1 instead of Qt's abort.
#include "base/buildinfo.h"

#include "support/waylandleaks.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

const QString MainTitle = QStringLiteral("Vocalia! v3.8");

QString readFile(const QString &path, qint64 from = 0)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(from))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The compositor and its helpers end with the test, even when it crashes.
void tieToTest(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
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

// The pixels two screenshots of the same size differ in.
qsizetype changedPixels(const QImage &before, const QImage &after)
{
    if (before.size() != after.size())
        return 0;
    qsizetype changed = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    }
    return changed;
}

} // namespace

class TestWaylandDisplay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        for (const char *tool : {"weston", "weston-debug", "weston-screenshooter"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
        }
        QVERIFY(QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
            env.remove(QLatin1String(name));
        // Pixman draws what the screenshots show; --debug lets the
        // screenshooter and the protocol dump in.
        m_weston.setProcessEnvironment(env);
        m_weston.setStandardOutputFile(m_runtime.filePath(QStringLiteral("weston.log")));
        m_weston.setStandardErrorFile(m_runtime.filePath(QStringLiteral("weston.log")));
        tieToTest(m_weston);
        m_weston.start(QStringLiteral("weston"),
                       {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                        QStringLiteral("--socket=wayland-vocalia"), QStringLiteral("--idle-time=0"),
                        QStringLiteral("--width=1024"), QStringLiteral("--height=768"),
                        QStringLiteral("--debug")});
        QVERIFY(m_weston.waitForStarted());
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(socketPath()) || m_weston.state() != QProcess::Running,
                                  qPrintable(weston()), 60000);
        QVERIFY2(m_weston.state() == QProcess::Running, qPrintable(weston()));
        // Every request the program makes of the compositor, for the checks.
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socketPath());
        m_proto.setProcessEnvironment(env);
        m_proto.setStandardOutputFile(protoPath());
        tieToTest(m_proto);
        m_proto.start(QStringLiteral("weston-debug"), {QStringLiteral("proto")});
        QVERIFY(m_proto.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(protoPath()).size() > 0, 30000);
    }

    void cleanupTestCase()
    {
        stop(m_proto);
        stop(m_weston);
    }

    // Natively on the compositor (Qt's default there): the main window
    // shows, named for the compositor as the menu entry is named.
    void startsNativelyAndItsWindowShows()
    {
        const QImage before = screenshot();
        QVERIFY(!before.isNull());
        QTemporaryDir home;
        const qint64 protoFrom = QFileInfo(protoPath()).size();
        QProcess app;
        QVERIFY(startVocalia(app, home, waylandEnvironment(home)));
        QImage after;
        const bool shows = QTest::qWaitFor(
            [&] {
                after = screenshot();
                return changedPixels(before, after) > 40000; // the window is about 470 by 330
            },
            30000);
        QDir().mkpath(QStringLiteral(VOCALIA_ARTIFACT_DIR));
        after.save(QStringLiteral(VOCALIA_ARTIFACT_DIR "/vocalia-on-weston.png"));
        QVERIFY2(shows, "the window did not show on the screen");

        const QString proto = readFile(protoPath(), protoFrom);
        const QString appId = QString::fromUtf16(vocalia::buildinfo::AppId);
        const QString mainWindow = toplevelTitled(proto, MainTitle);
        QVERIFY2(!mainWindow.isEmpty(), "no window with the main window's title");
        QVERIFY2(proto.contains(mainWindow + QStringLiteral(".set_app_id(\"%1\")").arg(appId)),
                 qPrintable(appId));
        QVERIFY2(QFile::exists(QStringLiteral(VOCALIA_SOURCE_DIR "/packaging/") + appId +
                               QStringLiteral(".desktop")),
                 "no menu entry of the app id's name");
        QVERIFY(closedByInterrupt(app));
    }

    // No tray host here (no StatusNotifierWatcher, no X11 tray): the window
    // is asked minimised, never taken away, and the log says why once.
    void minimisedStartWithoutATrayStaysWithinReach()
    {
        QTemporaryDir home;
        QSettings ini(home.filePath(QStringLiteral("config/Vocalia!/Vocalia!.ini")), QSettings::IniFormat);
        for (const auto &[key, value] : {std::pair{"QHShow", "1"}, {"Tray", "1"}, {"StartMin", "True"}})
            ini.setValue(QStringLiteral("Settings/") + QLatin1String(key), QLatin1String(value));
        ini.sync();
        const qint64 protoFrom = QFileInfo(protoPath()).size();
        QProcess app;
        QVERIFY(startVocalia(app, home, waylandEnvironment(home)));
        const QString note = QStringLiteral("NOTE: No tray on this desktop");
        QCOMPARE(readFile(transcriptPath(home)).count(note), 1);
        // What the program asked of its main window since it got its title.
        QString mainWindow, since;
        const auto askedSinceTitle = [&] {
            const QString proto = readFile(protoPath(), protoFrom);
            mainWindow = toplevelTitled(proto, MainTitle);
            since = proto.mid(proto.lastIndexOf(mainWindow + QStringLiteral(".set_title(")));
            return !mainWindow.isEmpty() && since.contains(mainWindow + QStringLiteral(".set_minimized()"));
        };
        QTRY_VERIFY_WITH_TIMEOUT(askedSinceTitle(), 20000);
        QVERIFY2(!since.contains(mainWindow + QStringLiteral(".destroy()")), "the window was hidden");
        QVERIFY(closedByInterrupt(app));
        QCOMPARE(readFile(transcriptPath(home)).count(note), 1);
    }

    // environment: changes to the program's own; problem: what the
    // sentence on standard error says.
    void unreachableDisplayIsReportedWithoutAnAbort_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("problem");
        // sway's case: the compositor runs, but X11 is chosen and no X server does.
        QTest::newRow("xcb chosen on Wayland, no X server")
            << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=" + socketPath()}
            << "no display to show its windows on (DISPLAY is not set)";
        QTest::newRow("xcb chosen, X server gone")
            << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:32767"} << "the display :32767 cannot be opened";
        QTest::newRow("compositor gone, no X server")
            << QStringList{"WAYLAND_DISPLAY=" + m_runtime.filePath("wayland-gone")}
            << "the Wayland display " + m_runtime.filePath("wayland-gone") + " cannot be reached";
        QTest::newRow("no display at all")
            << QStringList() << "no display to show its windows on (DISPLAY is not set)";
    }
    void unreachableDisplayIsReportedWithoutAnAbort()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, problem);
        QTemporaryDir home;
        QProcessEnvironment env = programEnvironment(home);
        for (const QString &setting : environment)
            env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(VOCALIA_BIN_DIR "/vocalia"), {});
        QVERIFY(app.waitForFinished(30000));
        const QString said = QString::fromLocal8Bit(app.readAllStandardError());
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 1);
        QVERIFY2(said.startsWith(QStringLiteral("vocalia: ")) && said.contains(problem), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("Reinstalling")), qPrintable(said));
        QCOMPARE(said.count(u'\n'), 1);
    }

private:
    QString socketPath() const { return m_runtime.filePath(QStringLiteral("wayland-vocalia")); }
    QString protoPath() const { return m_runtime.filePath(QStringLiteral("proto.log")); }
    QString weston() const { return readFile(m_runtime.filePath(QStringLiteral("weston.log"))); }
    static QString transcriptPath(const QTemporaryDir &home)
    {
        return home.filePath(QStringLiteral("spoken.log"));
    }

    // A fresh user with no display of any kind, no session bus, and a
    // runtime folder of its own.
    static QProcessEnvironment programEnvironment(const QTemporaryDir &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS",
                                 "XDG_SESSION_TYPE", "WAYLAND_SOCKET"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("VOCALIA_TRANSCRIPT"), transcriptPath(home));
        env.insert(QStringLiteral("VOCALIA_HEADLESS"), QStringLiteral("1"));
        QDir(home.path())
            .mkdir(QStringLiteral("runtime"),
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        return env;
    }
    // On the test's compositor, as a Wayland session starts it.
    QProcessEnvironment waylandEnvironment(const QTemporaryDir &home) const
    {
        QProcessEnvironment env = programEnvironment(home);
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socketPath());
        if (!vocalia::test::suppressQtWaylandLeaks(env, home.path()))
            qWarning("The leak checker's suppressions could not be written.");
        return env;
    }
    // Starts the program and waits until it runs.
    static bool startVocalia(QProcess &app, const QTemporaryDir &home, const QProcessEnvironment &env)
    {
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(QStringLiteral(VOCALIA_BIN_DIR "/vocalia"), {});
        if (!app.waitForStarted())
            return false;
        const bool up = QTest::qWaitFor(
            [&] { return readFile(transcriptPath(home)).contains("NOTE: Vocalia is running."); }, 60000);
        if (!up)
            qWarning("%s", qPrintable(readFile(transcriptPath(home))));
        return up;
    }
    static bool closedByInterrupt(QProcess &app)
    {
        ::kill(static_cast<pid_t>(app.processId()), SIGINT);
        return app.waitForFinished(20000) && app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0;
    }
    // The last of the program's windows given that title ("xdg_toplevel@N"),
    // as the protocol dump shows it.
    static QString toplevelTitled(const QString &proto, const QString &title)
    {
        static const QRegularExpression request(
            QStringLiteral("(xdg_toplevel@\\d+)\\.set_title\\(\"([^\"]*)\"\\)"));
        QString found;
        for (auto it = request.globalMatch(proto); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(2) == title)
                found = m.captured(1);
        }
        return found;
    }
    // The compositor's whole screen now; null when it could not be taken.
    QImage screenshot() const
    {
        QTemporaryDir shots;
        QProcess shooter;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socketPath());
        shooter.setProcessEnvironment(env);
        shooter.setWorkingDirectory(shots.path());
        shooter.start(QStringLiteral("weston-screenshooter"), {});
        if (!shooter.waitForFinished(20000) || shooter.exitCode() != 0)
            return {};
        const QStringList taken = QDir(shots.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
        return taken.isEmpty() ? QImage() : QImage(shots.filePath(taken.first()));
    }

    QTemporaryDir m_runtime;
    QProcess m_weston;
    QProcess m_proto;
};

QTEST_GUILESS_MAIN(TestWaylandDisplay)
#include "tst_waylanddisplay.moc"

// The real program on a desktop with a window manager (openbox) and a system
// tray (trayer), each on an X server of its own: a maximised window stores
// its normal placement, a minimised start goes to the tray alone, and
// closing the text window while the main window sits in the tray does not
// end the program.
#include "support/desktopsession.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using vocalia::test::DesktopSession;

namespace {

const QString MainTitle = QStringLiteral("Vocalia! v3.8");

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One run of the program for one user (home) on the session's display.
class VocaliaRun
{
public:
    VocaliaRun(const DesktopSession &session, const QTemporaryDir &home) : m_home(home)
    {
        QProcessEnvironment env = session.environment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("VOCALIA_TRANSCRIPT"), transcriptPath());
        env.insert(QStringLiteral("VOCALIA_HEADLESS"), QStringLiteral("1"));
        QFile::remove(transcriptPath());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    ~VocaliaRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool start()
    {
        m_process.start(QStringLiteral(VOCALIA_BIN_DIR "/vocalia"), {});
        return m_process.waitForStarted();
    }
    QString transcriptPath() const { return m_home.filePath(QStringLiteral("spoken.log")); }
    QString transcript() const { return readFile(transcriptPath()); }
    bool running() const { return m_process.state() == QProcess::Running; }
    // Ctrl+C: the close sequence, then the end.
    bool interrupt()
    {
        if (running())
            ::kill(static_cast<pid_t>(m_process.processId()), SIGINT);
        return m_process.waitForFinished(20000);
    }
    int exitCode() const { return m_process.exitCode(); }
    bool ended() { return m_process.waitForFinished(60000); }

private:
    const QTemporaryDir &m_home;
    QProcess m_process;
};

QString iniPath(const QTemporaryDir &home)
{
    return home.filePath(QStringLiteral("config/Vocalia!/Vocalia!.ini"));
}

void storeSettings(const QTemporaryDir &home, const QMap<QString, QString> &values)
{
    QSettings ini(iniPath(home), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Settings"));
    for (auto it = values.begin(); it != values.end(); ++it)
        ini.setValue(it.key(), it.value());
}

QString storedSetting(const QTemporaryDir &home, const QString &key)
{
    QSettings ini(iniPath(home), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Settings"));
    return ini.value(key).toString();
}

} // namespace

class TestWindowManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        for (const char *tool : {"openbox", "trayer", "wmctrl", "xwininfo"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
        }
        const QString why = m_session.start();
        if (!why.isEmpty()) {
            if (DesktopSession::missingTools())
                QSKIP(qPrintable(why));
            QFAIL(qPrintable(why));
        }
        m_env = m_session.environment();
        m_wm.setProcessEnvironment(m_env);
        m_wm.setProcessChannelMode(QProcess::MergedChannels);
        // openbox announces itself on the root window once it manages; a
        // busy machine may take a while. One that ends first (it has, now
        // and then, on a loaded machine) is started again, twice at most,
        // and what it said is kept to tell why.
        QString said;
        bool managing = false;
        for (int attempt = 0; attempt < 3 && !managing; ++attempt) {
            m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            QVERIFY(m_wm.waitForStarted());
            const QDeadlineTimer deadline(60000);
            while (!managing && !deadline.hasExpired() && m_wm.state() == QProcess::Running) {
                managing = tool(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).contains("Openbox");
                if (!managing)
                    QTest::qWait(100);
            }
            if (!managing) {
                said += QStringLiteral("[openbox %1, exit %2] %3 ")
                            .arg(m_wm.state() == QProcess::Running ? "runs" : "ended")
                            .arg(m_wm.exitCode())
                            .arg(QString::fromLocal8Bit(m_wm.readAll()));
                if (m_wm.state() == QProcess::Running)
                    break;
            }
        }
        QVERIFY2(managing, qPrintable(said));
        m_tray.setProcessEnvironment(m_env);
        m_tray.start(QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request")});
        QVERIFY(m_tray.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(clientList().contains(QStringLiteral("panel")), 30000);
    }

    void cleanupTestCase()
    {
        for (QProcess *p : {&m_tray, &m_wm}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
            }
        }
    }

    // Closing while maximised stores the normal place and size, and the
    // next start opens the window just where it was.
    void maximisedWindowStoresItsNormalPlacement_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("prefix"); // of the stored keys
        QTest::newRow("main window") << MainTitle << "";
        QTest::newRow("text window") << "Text Window"
                                     << "F";
    }
    void maximisedWindowStoresItsNormalPlacement()
    {
        QFETCH(QString, title);
        QFETCH(QString, prefix);
        QTemporaryDir home;
        QMap<QString, QString> settings{{"QHShow", "1"}, {"Tray", "0"}, {"TextWindow", "1"}};
        for (const auto &[key, value] :
             {std::pair{"Left", "3000"}, {"Top", "3000"}, {"Width", "9000"}, {"Height", "6000"}})
            settings.insert(prefix + QLatin1String(key), QLatin1String(value));
        storeSettings(home, settings);
        const auto stored = [&home, &prefix](const char *key) {
            return storedSetting(home, prefix + QLatin1String(key));
        };
        QStringList corners;
        for (int run = 0; run < 3; ++run) {
            VocaliaRun vocalia(m_session, home);
            QVERIFY(vocalia.start());
            QTRY_VERIFY_WITH_TIMEOUT(vocalia.transcript().contains("NOTE: Vocalia is running."), 40000);
            QTRY_VERIFY_WITH_TIMEOUT(clientList().contains(title), 20000);
            // The window manager has put the window in its frame: closed
            // before then, a window has no settled place to store.
            QTRY_VERIFY_WITH_TIMEOUT(framed(title), 20000);
            if (run != 1) {
                QVERIFY(QProcess::execute(QStringLiteral("wmctrl"),
                                          {QStringLiteral("-r"), title, QStringLiteral("-b"),
                                           QStringLiteral("add,maximized_vert,maximized_horz")}) == 0);
                QTRY_VERIFY_WITH_TIMEOUT(windowWidth(title) > 1000, 20000);
                if (run == 0)
                    m_session.screenshot(
                        QStringLiteral("vocalia-maximised-%1.png").arg(prefix.isEmpty() ? "main" : "text"));
            }
            QVERIFY(vocalia.interrupt());
            QCOMPARE(vocalia.exitCode(), 0);
            QCOMPARE(stored("Width").toDouble(), 9000.0);
            QCOMPARE(stored("Height").toDouble(), 6000.0);
            corners << stored("Left") + QLatin1Char(',') + stored("Top");
        }
        // The window comes back where it was: no drift by a title bar or a
        // border from run to run, maximised or not.
        QCOMPARE(corners, QStringList({"3000,3000", "3000,3000", "3000,3000"}));
    }

    // A minimised start with the tray option: the tray icon, and no window
    // on the task bar (the window manager's client list). Asked back (a
    // later start, a click on the icon), the window comes out of the tray,
    // on top with the focus, and the icon goes.
    void minimisedStartGoesToTheTray_data()
    {
        QTest::addColumn<QString>("askedBack");
        QTest::newRow("left in the tray") << QString();
        QTest::newRow("later start") << "later start";
        QTest::newRow("tray icon clicked") << "click";
    }
    void minimisedStartGoesToTheTray()
    {
        QFETCH(QString, askedBack);
        QTemporaryDir home;
        storeSettings(home, {{"QHShow", "1"}, {"Tray", "1"}, {"StartMin", "True"}});
        VocaliaRun vocalia(m_session, home);
        QVERIFY(vocalia.start());
        QTRY_VERIFY_WITH_TIMEOUT(vocalia.transcript().contains("NOTE: Vocalia is running."), 40000);
        QTRY_VERIFY_WITH_TIMEOUT(!trayIconWindow().isEmpty(), 20000);
        // The window would have been listed by now: it was asked for before
        // the icon.
        QVERIFY2(!clientList().contains(MainTitle), qPrintable(clientList()));
        if (askedBack.isEmpty()) {
            m_session.screenshot(QStringLiteral("vocalia-in-the-tray.png"));
        } else if (askedBack == u"click") {
            QVERIFY(QProcess::execute(QStringLiteral("xdotool"),
                                      {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                       trayIconWindow(), QStringLiteral("4"), QStringLiteral("4"),
                                       QStringLiteral("click"), QStringLiteral("1")}) == 0);
        } else {
            QTemporaryDir laterHome;
            VocaliaRun later(m_session, laterHome);
            QVERIFY(later.start());
            QVERIFY(later.ended());
            QCOMPARE(later.exitCode(), 0);
        }
        if (!askedBack.isEmpty()) {
            QTRY_VERIFY2_WITH_TIMEOUT(clientList().contains(MainTitle), qPrintable(clientList()), 20000);
            QTRY_COMPARE_WITH_TIMEOUT(activeWindowTitle(), MainTitle, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(trayIconWindow().isEmpty(), 20000);
        }
        QVERIFY(vocalia.interrupt());
        QCOMPARE(vocalia.exitCode(), 0);
    }

    // The text window may be the only window shown; closing it must not end
    // the program behind the user's back, without its close sequence.
    void closingTheTextWindowKeepsTheProgramRunning()
    {
        QTemporaryDir home;
        storeSettings(home, {{"QHShow", "1"}, {"Tray", "1"}, {"StartMin", "True"}, {"TextWindow", "1"}});
        VocaliaRun vocalia(m_session, home);
        QVERIFY(vocalia.start());
        QTRY_VERIFY_WITH_TIMEOUT(vocalia.transcript().contains("NOTE: Vocalia is running."), 40000);
        QTRY_VERIFY_WITH_TIMEOUT(clientList().contains(QStringLiteral("Text Window")), 20000);
        QVERIFY(!clientList().contains(MainTitle));
        QVERIFY(QProcess::execute(QStringLiteral("wmctrl"),
                                  {QStringLiteral("-c"), QStringLiteral("Text Window")}) == 0);
        // The text window stores its own place as it closes.
        QTRY_VERIFY_WITH_TIMEOUT(!storedSetting(home, QStringLiteral("FWidth")).isEmpty(), 20000);
        QVERIFY(vocalia.interrupt());
        QCOMPARE(vocalia.exitCode(), 0);
        QVERIFY2(vocalia.transcript().contains("NOTE: Closing on request."),
                 qPrintable(vocalia.transcript()));
        QVERIFY(!storedSetting(home, QStringLiteral("Top")).isEmpty());
        QCOMPARE(storedSetting(home, QStringLiteral("TextWindow")), QStringLiteral("1"));
    }

private:
    QString tool(const QString &program, const QStringList &arguments) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(program, arguments);
        if (!p.waitForFinished(10000))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QString activeWindowTitle() const
    {
        return tool(QStringLiteral("xdotool"),
                    {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
            .trimmed();
    }
    // The windows the window manager lists (a task bar shows these).
    QString clientList() const { return tool(QStringLiteral("wmctrl"), {QStringLiteral("-l")}); }
    int windowWidth(const QString &title) const
    {
        const QString info = tool(QStringLiteral("xwininfo"), {QStringLiteral("-name"), title});
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    // Whether the window sits in a frame of the window manager's: its place
    // in its parent is not its place on the screen.
    bool framed(const QString &title) const
    {
        const QString info = tool(QStringLiteral("xwininfo"), {QStringLiteral("-name"), title});
        const auto value = [&info](const char *what) {
            const QRegularExpressionMatch m =
                QRegularExpression(QLatin1String(what) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
            return m.hasMatch() ? m.captured(1) : QString();
        };
        const QString absoluteX = value("Absolute upper-left X"), absoluteY = value("Absolute upper-left Y");
        const QString relativeX = value("Relative upper-left X"), relativeY = value("Relative upper-left Y");
        return !absoluteX.isEmpty() && !relativeX.isEmpty() &&
               (absoluteX != relativeX || absoluteY != relativeY);
    }
    // The program's small icon window, reparented into trayer's panel: its
    // id, empty when there is none.
    QString trayIconWindow() const
    {
        const QString tree =
            tool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        static const QRegularExpression icon(
            QStringLiteral("(0x[0-9a-f]+) [^\\n]*\\(\"vocalia\" \"[^\"]*\"\\)\\s+(\\d+)x(\\d+)"));
        auto it = icon.globalMatch(tree);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(2).toInt() <= 64 && m.captured(3).toInt() <= 64)
                return m.captured(1);
        }
        return {};
    }

    DesktopSession m_session;
    QProcessEnvironment m_env;
    QProcess m_wm;
    QProcess m_tray;
};

QTEST_GUILESS_MAIN(TestWindowManager)
#include "tst_windowmanager.moc"

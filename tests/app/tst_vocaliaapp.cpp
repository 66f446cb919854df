// The real program on a real X server: it starts, greets, and closes cleanly
// on Ctrl+C with its settings written back.
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestVocaliaApp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsGreetsAndClosesOnInterrupt()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (./test starts Xvfb)");
        QTemporaryDir home;
        const QString transcript = home.filePath(QStringLiteral("spoken.log"));
        QProcessEnvironment env = appEnvironment(home, transcript);

        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(QStringLiteral(VOCALIA_BIN_DIR "/vocalia"), {});
        QVERIFY(app.waitForStarted());

        QString spoken;
        QTRY_VERIFY_WITH_TIMEOUT((spoken = readFile(transcript)).contains("SPEAK: Welcome to Vocalia"),
                                 30000);
        // With an audio server the greeting plays without any message box.
        if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QVERIFY2(!spoken.contains("MESSAGE:"), qPrintable(spoken));

        QTRY_VERIFY_WITH_TIMEOUT(readFile(transcript).contains("NOTE: Vocalia is running."), 30000);
        QTest::qWait(1500); // let the window map and paint
        screenshot(QStringLiteral("vocalia-started.png"));
        ::kill(static_cast<pid_t>(app.processId()), SIGINT);
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);

        QSettings ini(home.filePath(QStringLiteral("config/Vocalia!/Vocalia!.ini")), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Settings"));
        for (const char *key : {"Top", "Left", "Width", "Height", "ProxyPort", "TextWindow"})
            QVERIFY2(ini.contains(QLatin1String(key)), key);
        QVERIFY(ini.value(QStringLiteral("Width")).toDouble() >= 7000 - 15);
    }

    // No audio server: the two audio messages, once, and the program goes on.
    void noAudioServerIsReportedOnceAndTheProgramGoesOn()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (./test starts Xvfb)");
        QTemporaryDir home;
        const QString transcript = home.filePath(QStringLiteral("spoken.log"));
        QProcessEnvironment env = appEnvironment(home, transcript);
        env.insert(QStringLiteral("PULSE_SERVER"), home.filePath(QStringLiteral("no-such-server")));

        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(VOCALIA_BIN_DIR "/vocalia"), {});
        QVERIFY(app.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(readFile(transcript).contains("NOTE: Vocalia is running."), 40000);
        const QStringList lines = readFile(transcript).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines,
                 QStringList({"SPEAK: Welcome to Vocalia", "MESSAGE: Unable to access audio device (in use).",
                              "MESSAGE: Be sure you have disabled your IM sounds in your program of choice.",
                              "NOTE: Vocalia is running."}));
        ::kill(static_cast<pid_t>(app.processId()), SIGINT);
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitCode(), 0);
    }

private:
    // A fresh user for the program, on the X server of the tests, with its
    // spoken-text log in transcript.
    static QProcessEnvironment appEnvironment(const QTemporaryDir &home, const QString &transcript)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("VOCALIA_TRANSCRIPT"), transcript);
        env.insert(QStringLiteral("VOCALIA_HEADLESS"), QStringLiteral("1"));
        return env;
    }
    static QString readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Kept for people to look at, next to the test programs.
    static void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(VOCALIA_ARTIFACT_DIR));
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     QStringLiteral(VOCALIA_ARTIFACT_DIR "/") + name});
    }
};

QTEST_GUILESS_MAIN(TestVocaliaApp)
#include "tst_vocaliaapp.moc"

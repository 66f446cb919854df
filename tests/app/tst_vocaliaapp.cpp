// The real program on a real X server: it starts, greets, and closes cleanly
// on Ctrl+C with its settings written back.
#include "support/audiomeasure.h"
#include "support/pulseserver.h"
#include "support/speechservice.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>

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
        const QStringList lines = startedTranscript(app, env, transcript);
        QCOMPARE(lines,
                 QStringList({"SPEAK: Welcome to Vocalia", "MESSAGE: Unable to access audio device (in use).",
                              "MESSAGE: Be sure you have disabled your IM sounds in your program of choice.",
                              "NOTE: Vocalia is running."}));
        QVERIFY(closedByInterrupt(app));
    }

    // No display at all: the program says so and ends.
    void noDisplayIsReported()
    {
        QTemporaryDir home;
        QProcessEnvironment env = appEnvironment(home, home.filePath(QStringLiteral("spoken.log")));
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(VOCALIA_BIN_DIR "/vocalia"), {});
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitCode(), 1);
        QVERIFY2(app.readAllStandardError().contains("no display to show its windows on"), "no reason given");
    }

    // The desktop speech service chosen: the greeting is heard on the
    // service's own sound server, with no message.
    void speaksThroughTheDesktopSpeechService()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (./test starts Xvfb)");
        vocalia::test::SpeechService service;
        const QString why = service.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QTemporaryDir home;
        const QString transcript = home.filePath(QStringLiteral("spoken.log"));
        chooseSpeechService(home);
        QProcessEnvironment env = appEnvironment(home, transcript);
        env.insert(QStringLiteral("SPEECHD_ADDRESS"), service.address());

        QProcess recorder;
        recorder.setProcessEnvironment(service.pulse().clientEnvironment());
        recorder.start(QStringLiteral("parec"),
                       {QStringLiteral("--device=%1").arg(vocalia::PulseServer::monitorSource()),
                        QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                        QStringLiteral("--channels=1"), QStringLiteral("--rate=22050")});
        QVERIFY(recorder.waitForStarted());
        QProcess app;
        const QStringList lines = startedTranscript(app, env, transcript);
        QCOMPARE(lines, QStringList({"SPEAK: Welcome to Vocalia", "NOTE: Vocalia is running."}));
        // The greeting is heard where the service plays.
        QByteArray raw;
        double loudness = 0;
        const bool loud = QTest::qWaitFor(
            [&] {
                raw += recorder.readAllStandardOutput();
                std::vector<int16_t> heard(static_cast<size_t>(raw.size()) / 2);
                if (!heard.empty()) // data() is null then, which memcpy must not get
                    std::memcpy(heard.data(), raw.constData(), heard.size() * 2);
                loudness = vocalia::audiomeasure::rms(heard);
                return loudness > 300;
            },
            30000);
        QVERIFY2(loud, qPrintable(QString::number(loudness)));
        recorder.kill();
        recorder.waitForFinished();
        QVERIFY(closedByInterrupt(app));
    }

    // The desktop speech service chosen but not there: the user is told, and
    // the program speaks with espeak-ng.
    void unreachableSpeechServiceFallsBackToTheBuiltInEngine()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (./test starts Xvfb)");
        QTemporaryDir home;
        const QString transcript = home.filePath(QStringLiteral("spoken.log"));
        chooseSpeechService(home);
        QProcessEnvironment env = appEnvironment(home, transcript);
        env.insert(QStringLiteral("SPEECHD_ADDRESS"),
                   QStringLiteral("unix_socket:") + home.filePath(QStringLiteral("no-such-speechd.sock")));

        QProcess app;
        const QStringList lines = startedTranscript(app, env, transcript);
        QVERIFY2(lines.size() >= 3, qPrintable(lines.join(u'|')));
        QVERIFY2(lines.first().startsWith(
                     QStringLiteral("MESSAGE: The desktop speech service cannot be reached (")),
                 qPrintable(lines.first()));
        QVERIFY(
            lines.first().endsWith(QStringLiteral("Vocalia speaks with espeak-ng (built in) this time.")));
        QCOMPARE(lines.mid(1), QStringList({"SPEAK: Welcome to Vocalia", "NOTE: Vocalia is running."}));
        QVERIFY(closedByInterrupt(app));
        // The choice stays for the next start, when the service may be there.
        QSettings ini(home.filePath(QStringLiteral("config/Vocalia!/Vocalia!.ini")), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("Settings/Engine")).toString(), QStringLiteral("1"));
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
        // A user of its own, also for the one-copy lock, and no session bus
        // shared with a copy of the program the developer runs.
        QDir(home.path())
            .mkdir(QStringLiteral("runtime"),
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }
    static void chooseSpeechService(const QTemporaryDir &home)
    {
        QSettings ini(home.filePath(QStringLiteral("config/Vocalia!/Vocalia!.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Settings/Engine"), QStringLiteral("1"));
    }
    // Ctrl+C: true when the program then ended cleanly.
    static bool closedByInterrupt(QProcess &app)
    {
        ::kill(static_cast<pid_t>(app.processId()), SIGINT);
        return app.waitForFinished(15000) && app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0;
    }
    // Starts the program and waits until it runs; the lines of its
    // transcript by then, none when it did not come up.
    static QStringList startedTranscript(QProcess &app, const QProcessEnvironment &env,
                                         const QString &transcript)
    {
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(VOCALIA_BIN_DIR "/vocalia"), {});
        if (!app.waitForStarted())
            return {};
        // The lines so far also when it did not come up: the caller's check shows them.
        [[maybe_unused]] const bool up = QTest::qWaitFor(
            [&] { return readFile(transcript).contains("NOTE: Vocalia is running."); }, 40000);
        return readFile(transcript).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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

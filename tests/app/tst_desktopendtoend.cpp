// Vocalia as a user runs it: the real program on a desktop of the test's own,
// switched to a source, an imitation client receiving messages, and what
// Vocalia spoke checked in its spoken-text log and in the recorded audio.
#include "support/desktopsession.h"
#include "support/pulseserver.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>

using vocalia::PulseServer;
using vocalia::test::ClientProcess;
using vocalia::test::DesktopSession;

namespace {

using Commands = QList<QStringList>;

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList spoken(const QString &transcript)
{
    QStringList spoken;
    for (const QString &line : readFile(transcript).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("SPEAK: ")))
            spoken << line.mid(7).toUpper(); // the rewriting may change letter case
    }
    return spoken;
}

// Seconds of the recording louder than a whisper, in 20 ms steps.
double audibleSeconds(const QByteArray &raw, int rate)
{
    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    const qsizetype count = raw.size() / 2;
    const qsizetype step = rate / 50;
    int loud = 0;
    for (qsizetype at = 0; at + step <= count; at += step) {
        double sum = 0;
        for (qsizetype i = at; i < at + step; ++i)
            sum += double(samples[i]) * samples[i];
        if (std::sqrt(sum / double(step)) > 300)
            ++loud;
    }
    return loud / 50.0;
}

} // namespace

class TestDesktopEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!m_session.startForTest())
            return;
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorString()));
    }

    void source_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("client");
        QTest::addColumn<Commands>("before");  // the client as Vocalia starts
        QTest::addColumn<Commands>("arrives"); // while Vocalia runs
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("notExpected");

        const QString aol = QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient");
        const QString msn = QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-msnclient");
        QTest::newRow("aol im") << "AOL IM" << aol
                                << Commands{{"buddylist", "me2", "Buddies (1/3)", "Bob"},
                                            {"open", "Bob"},
                                            {"say", "Bob", "Bob", "this is old news"}}
                                << Commands{{"say", "Bob", "me2", "my own line"},
                                            {"say", "Bob", "Bob", "hello from the buddy window"}}
                                << "hello from the buddy window"
                                << "this is old news";
        QTest::newRow("aol chat") << "AOL IM - Chat" << aol
                                  << Commands{{"open", "Lounge", "chat"},
                                              {"say", "Lounge", "Ann", "an old chat line"}}
                                  << Commands{{"say", "Lounge", "Ann", "welcome to the lounge"}}
                                  << "welcome to the lounge"
                                  << "an old chat line";
        QTest::newRow("msn") << "MSN" << msn
                             << Commands{{"contacts", "Carl", "Dana"},
                                         {"signin"},
                                         {"open", "Carl"},
                                         {"say", "Carl", "Carl", "seen before start"}}
                             << Commands{{"say", "Carl", "Me", "mine"},
                                         {"say", "Carl", "Carl", "good evening from messenger"}}
                             << "good evening from messenger"
                             << "seen before start";
    }

    // The first sighting is remembered, not spoken; the next message is
    // spoken alone, and it is heard.
    void source()
    {
        QFETCH(QString, source);
        QFETCH(QString, client);
        QFETCH(Commands, before);
        QFETCH(Commands, arrives);
        QFETCH(QString, expected);
        QFETCH(QString, notExpected);
        expected = expected.toUpper();
        notExpected = notExpected.toUpper();

        ClientProcess im;
        QVERIFY(im.start(client, m_session.environment()));
        for (const QStringList &c : before)
            QVERIFY2(im.command(c), qPrintable(c.join(' ') + ": " + im.lastAnswer()));

        QTemporaryDir home;
        startVocalia(home, source);
        const QString tag = QString(QTest::currentDataTag()).replace(' ', '-');
        m_session.screenshot("e2e-" + tag + "-started.png");
        // Give the reader a few passes over what was there before.
        QTest::qWait(1500);
        startRecording(home);
        for (const QStringList &c : arrives)
            QVERIFY2(im.command(c), qPrintable(c.join(' ') + ": " + im.lastAnswer()));
        QTRY_VERIFY2_WITH_TIMEOUT(spoken(m_transcript).contains(expected), qPrintable(readFile(m_transcript)),
                                  30000);
        m_session.screenshot("e2e-" + tag + "-spoken.png");
        QVERIFY2(!spoken(m_transcript).contains(notExpected), qPrintable(readFile(m_transcript)));
        QVERIFY(!spoken(m_transcript).contains(QStringLiteral("MINE")));
        QVERIFY(!spoken(m_transcript).contains(QStringLiteral("MY OWN LINE")));

        // The window closes; Vocalia goes on and still closes cleanly.
        im.stop();
        QTest::qWait(1000);
        QCOMPARE(m_vocalia.state(), QProcess::Running);
        const double audible = stopRecording();
        QVERIFY2(audible > 0.5 && audible < 20, qPrintable(QString::number(audible)));
        stopVocalia();
    }

    // Bob's stored voice is the slowest speed: his line lasts far longer
    // than the same line from Ann, who has none. Once muted from the
    // keyboard (Ctrl+M, the buddy last heard), Bob is not heard; Ann still is.
    void storedVoiceAndMute()
    {
        ClientProcess im;
        QVERIFY(im.start(QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient"), m_session.environment()));
        for (const QStringList &c : Commands{{"buddylist", "me2", "Buddies (2/2)", "Bob", "Ann"},
                                             {"open", "Bob"},
                                             {"say", "Bob", "Bob", "old"},
                                             {"open", "Ann"},
                                             {"say", "Ann", "Ann", "old"}})
            QVERIFY2(im.command(c), qPrintable(c.join(' ') + ": " + im.lastAnswer()));
        QTemporaryDir home;
        startVocalia(home, QStringLiteral("AOL IM"), false,
                     {{QStringLiteral("BuddyVoice^A^Bob"), QStringLiteral("80/50/English (America)")}});
        QTest::qWait(1500);
        const QString line = QStringLiteral("the same words from each of them");
        const QString heard = line.toUpper();

        startRecording(home);
        QVERIFY(im.command({"say", "Ann", "Ann", line}));
        QTRY_COMPARE_WITH_TIMEOUT(spoken(m_transcript).count(heard), 1, 30000);
        QTest::qWait(6000);
        const double ann = stopRecording();

        startRecording(home);
        QVERIFY(im.command({"say", "Bob", "Bob", line}));
        QTRY_COMPARE_WITH_TIMEOUT(spoken(m_transcript).count(heard), 2, 30000);
        QTest::qWait(8000);
        const double bob = stopRecording();
        QVERIFY2(ann > 0.5 && bob > 2 * ann,
                 qPrintable(QStringLiteral("Ann %1 s, Bob %2 s").arg(ann).arg(bob)));

        // Bob, the buddy last heard, is the one chosen in the list.
        QVERIFY2(pressKey(QStringLiteral("ctrl+m")), "xdotool could not reach the main window");
        QTest::qWait(1000);
        m_session.screenshot(QStringLiteral("e2e-bob-muted.png"));
        QVERIFY(im.command({"say", "Bob", "Bob", "bob is muted now"}));
        QVERIFY(im.command({"say", "Ann", "Ann", "ann is still heard"}));
        QTRY_VERIFY2_WITH_TIMEOUT(spoken(m_transcript).contains(QStringLiteral("ANN IS STILL HEARD")),
                                  qPrintable(readFile(m_transcript)), 30000);
        QTest::qWait(1500);
        QVERIFY2(!spoken(m_transcript).contains(QStringLiteral("BOB IS MUTED NOW")),
                 qPrintable(readFile(m_transcript)));
        im.stop();
        stopVocalia();
    }

    // A client that stops answering in the middle of the reading: Vocalia
    // still answers its keys at once (F5 repeats the last text) and reads
    // the client again once it wakes up.
    void hungClient()
    {
        ClientProcess im;
        QVERIFY(im.start(QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient"), m_session.environment()));
        QVERIFY(im.command({"open", "Lounge", "chat"}));
        QVERIFY(im.command({"say", "Lounge", "Ann", "before the hang"}));
        QTemporaryDir home;
        startVocalia(home, QStringLiteral("AOL IM - Chat"));
        QTest::qWait(1000);
        const qsizetype spokenBefore = spoken(m_transcript).size();
        ::kill(static_cast<pid_t>(im.pid()), SIGSTOP);
        QTest::qWait(1000);
        QVERIFY2(pressKey(QStringLiteral("F5")), "xdotool could not reach the main window");
        QTRY_VERIFY_WITH_TIMEOUT(spoken(m_transcript).size() > spokenBefore, 5000);
        ::kill(static_cast<pid_t>(im.pid()), SIGCONT);
        QVERIFY(im.command({"say", "Lounge", "Ann", "after the hang"}));
        QTRY_VERIFY2_WITH_TIMEOUT(spoken(m_transcript).contains(QStringLiteral("AFTER THE HANG")),
                                  qPrintable(readFile(m_transcript)), 30000);
        im.stop();
        stopVocalia();
    }

    // Text copied by another program is spoken once.
    void clipboard()
    {
        QTemporaryDir home;
        startVocalia(home, QStringLiteral("ClipBoard"));
        startRecording(home);
        QProcess xclip;
        xclip.setProcessEnvironment(m_session.environment());
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-quiet")});
        QVERIFY(xclip.waitForStarted());
        xclip.write("copied from another program");
        xclip.closeWriteChannel();
        QTRY_VERIFY2_WITH_TIMEOUT(
            spoken(m_transcript).contains(QStringLiteral("COPIED FROM ANOTHER PROGRAM")),
            qPrintable(readFile(m_transcript)), 30000);
        m_session.screenshot(QStringLiteral("e2e-clipboard-spoken.png"));
        QTest::qWait(1500);
        QCOMPARE(spoken(m_transcript).count(QStringLiteral("COPIED FROM ANOTHER PROGRAM")), 1);
        xclip.kill();
        xclip.waitForFinished();
        const double audible = stopRecording();
        QVERIFY2(audible > 0.5 && audible < 20, qPrintable(QString::number(audible)));
        stopVocalia();
    }

    // No accessibility bus at all: the chat source, read on every tick, says
    // once what to turn on and the program goes on.
    void missingAccessibilityBus()
    {
        ClientProcess im;
        QVERIFY(im.start(QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient"), m_session.environment()));
        QVERIFY(im.command({"open", "Lounge", "chat"}));
        QTemporaryDir home;
        startVocalia(home, QStringLiteral("AOL IM - Chat"), true);
        QVERIFY(im.command({"say", "Lounge", "Ann", "nobody hears this"}));
        QTest::qWait(3000);
        const QString log = readFile(m_transcript);
        QCOMPARE(log.count(QStringLiteral("accessibility bus cannot be reached")), 1);
        QVERIFY(!spoken(m_transcript).contains(QStringLiteral("NOBODY HEARS THIS")));
        QCOMPARE(m_vocalia.state(), QProcess::Running);
        stopVocalia();
    }

    // A failed step leaves nothing running for the next one.
    void cleanup()
    {
        if (m_parec.state() != QProcess::NotRunning) {
            m_parec.kill();
            m_parec.waitForFinished();
        }
        if (m_vocalia.state() != QProcess::NotRunning) {
            m_vocalia.kill();
            m_vocalia.waitForFinished();
        }
    }

    void cleanupTestCase() { m_pulse.stop(); }

private:
    void startVocalia(QTemporaryDir &home, const QString &source, bool noBus = false,
                      const QList<std::pair<QString, QString>> &settings = {})
    {
        QSettings ini(home.filePath(QStringLiteral("config/Vocalia!/Vocalia!.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Settings/TB"), source);
        for (const auto &[key, value] : settings)
            ini.setValue(QStringLiteral("Settings/") + key, value);
        ini.sync();
        m_transcript = home.filePath(QStringLiteral("spoken.log"));
        QProcessEnvironment env = m_session.environment();
        env.insert(QStringLiteral("PULSE_SERVER"), QString::fromLocal8Bit(m_pulse.serverString()));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("VOCALIA_TRANSCRIPT"), m_transcript);
        env.insert(QStringLiteral("VOCALIA_HEADLESS"), QStringLiteral("1"));
        if (noBus) {
            // Neither the session bus nor the accessibility bus it would name.
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
            env.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-a11y-bus")));
        }
        m_vocalia.setProcessEnvironment(env);
        m_vocalia.setProcessChannelMode(QProcess::ForwardedChannels);
        m_vocalia.start(QStringLiteral(VOCALIA_BIN_DIR "/vocalia"), {});
        QVERIFY(m_vocalia.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(readFile(m_transcript).contains(QStringLiteral("NOTE: Vocalia is running.")),
                                 40000);
        // The greeting has been spoken; what follows is the messages.
        QVERIFY2(!readFile(m_transcript).contains(QStringLiteral("MESSAGE:")),
                 qPrintable(readFile(m_transcript)));
    }

    // A real key press in Vocalia's main window (xdotool, through XTEST).
    bool pressKey(const QString &key)
    {
        QProcess p;
        p.setProcessEnvironment(m_session.environment());
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(m_vocalia.processId()),
                 QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("Vocalia"),
                 QStringLiteral("windowfocus"), QStringLiteral("--sync"), QStringLiteral("key"), key});
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    void stopVocalia()
    {
        ::kill(static_cast<pid_t>(m_vocalia.processId()), SIGINT);
        QVERIFY(m_vocalia.waitForFinished(20000));
        QCOMPARE(m_vocalia.exitCode(), 0);
    }

    void startRecording(QTemporaryDir &home)
    {
        m_recording = home.filePath(QStringLiteral("heard.raw"));
        m_parec.setProcessEnvironment(m_pulse.clientEnvironment());
        m_parec.setStandardOutputFile(m_recording);
        m_parec.start(QStringLiteral("parec"),
                      {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                       QStringLiteral("--rate=22050"), QStringLiteral("--channels=1"), QStringLiteral("-d"),
                       PulseServer::monitorSource()});
        QVERIFY(m_parec.waitForStarted());
    }

    double stopRecording()
    {
        m_parec.terminate();
        m_parec.waitForFinished(5000);
        QFile f(m_recording);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return audibleSeconds(f.readAll(), 22050);
    }

    DesktopSession m_session;
    PulseServer m_pulse;
    QProcess m_vocalia;
    QProcess m_parec;
    QString m_transcript;
    QString m_recording;
};

QTEST_GUILESS_MAIN(TestDesktopEndToEnd)
#include "tst_desktopendtoend.moc"

#include "support/audiomeasure.h"
#include "support/pulseserver.h"
#include "support/speechwait.h"

#include "platform/audio/pulseaudiosink.h"
#include "platform/engines/espeakspeech.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

#include <cmath>

using namespace vocalia;
using namespace std::chrono_literals;

namespace {

std::vector<int16_t> tone(int sampleRate, int milliseconds)
{
    std::vector<int16_t> samples(static_cast<size_t>(sampleRate) * static_cast<size_t>(milliseconds) / 1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / sampleRate));
    return samples;
}

// Records the null sink's monitor while `play` runs.
std::vector<int16_t> recordWhile(const PulseServer &server, const std::function<void()> &play)
{
    QProcess recorder;
    recorder.setProcessEnvironment(server.clientEnvironment());
    recorder.start(QStringLiteral("parec"),
                   {QStringLiteral("--device=%1").arg(PulseServer::monitorSource()), QStringLiteral("--raw"),
                    QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                    QStringLiteral("--rate=22050"), QStringLiteral("--latency-msec=20")});
    if (!recorder.waitForStarted())
        return {};
    QTest::qWait(300);
    play();
    QTest::qWait(300);
    recorder.terminate();
    recorder.waitForFinished();
    const QByteArray raw = recorder.readAllStandardOutput();
    if (raw.size() < 2)
        return {};
    std::vector<int16_t> samples(static_cast<size_t>(raw.size()) / 2);
    std::memcpy(samples.data(), raw.constData(), samples.size() * 2);
    return samples;
}

QByteArray missingServer()
{
    return "unix:/nonexistent/vocalia-test/pulse.sock";
}

} // namespace

class TestPulseAudioSink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void playsToTheServer();
    void reusesTheConnection();
    void reconnectsAfterServerRestart();
    void noServerFailsFast_data();
    void noServerFailsFast();
    void speechPlaysOnTheServer();
    void speechWithoutServerFails();
    void vocaliaSayPlays();

private:
    PulseServer m_server;
};

void TestPulseAudioSink::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void TestPulseAudioSink::playsToTheServer()
{
    PulseAudioSink sink(QStringLiteral("vocalia test"), m_server.serverString());
    const std::vector<int16_t> samples = tone(22050, 500);
    bool played = false;
    const std::vector<int16_t> heard = recordWhile(m_server, [&] {
        played = sink.open(22050) && sink.write(samples.data(), samples.size()) && sink.drain();
    });
    QVERIFY2(played, qPrintable(sink.errorString()));
    QVERIFY2(audiomeasure::rms(heard) > 1000, qPrintable(QString::number(audiomeasure::rms(heard))));
}

void TestPulseAudioSink::reusesTheConnection()
{
    PulseAudioSink sink(QStringLiteral("vocalia test"), m_server.serverString());
    QVERIFY2(sink.open(22050), qPrintable(sink.errorString()));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 20; ++i)
        QVERIFY(sink.open(22050));
    // Twenty fresh connections would take far longer than this.
    QVERIFY2(timer.elapsed() < 50, qPrintable(QString::number(timer.elapsed())));
    const std::vector<int16_t> samples = tone(22050, 50);
    QVERIFY(sink.write(samples.data(), samples.size()));
    QVERIFY(sink.drain());
}

void TestPulseAudioSink::reconnectsAfterServerRestart()
{
    PulseAudioSink sink(QStringLiteral("vocalia test"), m_server.serverString());
    const std::vector<int16_t> samples = tone(22050, 50);
    QVERIFY(sink.open(22050));
    QVERIFY(sink.write(samples.data(), samples.size()));
    QVERIFY(sink.drain());

    m_server.stop();
    // Later tests need the server back whatever happens here.
    const auto restart = qScopeGuard([this] {
        if (!m_server.isRunning())
            m_server.start();
    });
    // The client library may take a moment to notice that its server died.
    QTRY_VERIFY_WITH_TIMEOUT(!sink.open(22050), 5000);
    QVERIFY(!sink.errorString().isEmpty());

    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY2(sink.open(22050), qPrintable(sink.errorString()));
    QVERIFY(sink.write(samples.data(), samples.size()));
    QVERIFY(sink.drain());
}

void TestPulseAudioSink::noServerFailsFast_data()
{
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QByteArray>("environment");
    QTest::newRow("named missing socket") << missingServer() << QByteArray();
    QTest::newRow("PULSE_SERVER names a missing socket") << QByteArray() << missingServer();
}

void TestPulseAudioSink::noServerFailsFast()
{
    QFETCH(QByteArray, server);
    QFETCH(QByteArray, environment);
    const QByteArray saved = qgetenv("PULSE_SERVER");
    if (!environment.isEmpty())
        qputenv("PULSE_SERVER", environment);
    PulseAudioSink sink(QStringLiteral("vocalia test"), server);
    QElapsedTimer timer;
    timer.start();
    const bool opened = sink.open(22050);
    const qint64 elapsed = timer.elapsed();
    qputenv("PULSE_SERVER", saved);
    QVERIFY(!opened);
    QVERIFY2(elapsed < 250, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    QVERIFY(sink.errorString().contains(QStringLiteral("audio server")));
    const int16_t sample = 0;
    QVERIFY(!sink.write(&sample, 1));
}

void TestPulseAudioSink::speechPlaysOnTheServer()
{
    auto sink = std::make_shared<PulseAudioSink>(QStringLiteral("vocalia test"), m_server.serverString());
    EspeakSpeech speech(sink);
    int state = -1;
    const std::vector<int16_t> heard = recordWhile(m_server, [&] {
        if (speech.speakText(QStringLiteral("Hello from the speech engine.")))
            state = waitWhileSpeaking(speech);
    });
    QCOMPARE(state, int(SpeechControl::Idle));
    QVERIFY2(audiomeasure::rms(heard) > 300, qPrintable(QString::number(audiomeasure::rms(heard))));
}

void TestPulseAudioSink::speechWithoutServerFails()
{
    EspeakSpeech speech(std::make_shared<PulseAudioSink>(QStringLiteral("vocalia test"), missingServer()));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(speech.speakText(QStringLiteral("Nobody will hear this.")));
    QCOMPARE(waitWhileSpeaking(speech, 5s), int(SpeechControl::Failed));
    QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
}

void TestPulseAudioSink::vocaliaSayPlays()
{
    QProcess say;
    say.setProcessEnvironment(m_server.clientEnvironment());
    const std::vector<int16_t> heard = recordWhile(m_server, [&] {
        say.start(QStringLiteral(VOCALIA_SAY_PATH), {QStringLiteral("Hello"), QStringLiteral("there.")});
        say.waitForFinished(30'000);
    });
    QCOMPARE(say.exitStatus(), QProcess::NormalExit);
    QVERIFY2(say.exitCode() == 0, say.readAllStandardError().constData());
    QVERIFY2(audiomeasure::rms(heard) > 300, qPrintable(QString::number(audiomeasure::rms(heard))));
}

QTEST_GUILESS_MAIN(TestPulseAudioSink)
#include "tst_pulseaudiosink.moc"

#include "support/audiomeasure.h"
#include "support/pulseserver.h"
#include "support/speechservice.h"
#include "support/speechwait.h"

#include "platform/engines/speechdispatcherspeech.h"

#include <QDeadlineTimer>
#include <QLocale>
#include <QProcess>
#include <QTest>

#include <cstring>

using namespace vocalia;

namespace {

constexpr int Rate = 22050;
const QString Sentence = QStringLiteral("The quick brown fox jumps over the lazy dog, twice over.");

// What the null sink plays, recorded from its monitor while the test runs.
class Recorder
{
public:
    explicit Recorder(const PulseServer &pulse)
    {
        m_parec.setProcessEnvironment(pulse.clientEnvironment());
        m_parec.start(QStringLiteral("parec"),
                      {QStringLiteral("--device=%1").arg(PulseServer::monitorSource()),
                       QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                       QStringLiteral("--channels=1"), QStringLiteral("--rate=%1").arg(Rate),
                       QStringLiteral("--latency-msec=20")});
        m_parec.waitForStarted();
    }
    ~Recorder()
    {
        m_parec.kill();
        m_parec.waitForFinished();
    }

    // Every sample recorded so far.
    const std::vector<int16_t> &samples()
    {
        m_raw += m_parec.readAllStandardOutput();
        m_samples.resize(static_cast<size_t>(m_raw.size()) / 2);
        // Nothing recorded yet leaves data() null, which memcpy must not get.
        if (!m_samples.empty())
            std::memcpy(m_samples.data(), m_raw.constData(), m_samples.size() * 2);
        return m_samples;
    }
    // Waits until at least count samples have been recorded.
    bool waitForSamples(size_t count)
    {
        const QDeadlineTimer deadline(30000);
        while (samples().size() < count && !deadline.hasExpired())
            m_parec.waitForReadyRead(100);
        return samples().size() >= count;
    }

private:
    QProcess m_parec;
    QByteArray m_raw;
    std::vector<int16_t> m_samples;
};

// The loud stretch of a recording: from the first to the last 20 ms block
// louder than a whisper.
std::vector<int16_t> voiced(const std::vector<int16_t> &samples)
{
    constexpr size_t Block = Rate / 50;
    size_t first = samples.size();
    size_t last = 0;
    for (size_t at = 0; at + Block <= samples.size(); at += Block) {
        const std::vector<int16_t> block(samples.begin() + long(at), samples.begin() + long(at + Block));
        if (audiomeasure::rms(block) > 300) {
            first = std::min(first, at);
            last = at + Block;
        }
    }
    if (first >= last)
        return {};
    return {samples.begin() + long(first), samples.begin() + long(last)};
}

// How long the voice sounds in a recording: its loud 20 ms blocks counted,
// in samples. Unlike the loud stretch, this leaves out the gaps a busy
// machine puts into playback when the voice comes late.
size_t soundingLength(const std::vector<int16_t> &samples)
{
    constexpr size_t Block = Rate / 50;
    size_t loud = 0;
    for (size_t at = 0; at + Block <= samples.size(); at += Block) {
        const std::vector<int16_t> block(samples.begin() + long(at), samples.begin() + long(at + Block));
        if (audiomeasure::rms(block) > 300)
            loud += Block;
    }
    return loud;
}

} // namespace

class TestSpeechDispatcherSpeech : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        const QString why = m_service.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QString error;
        m_speech = SpeechDispatcherSpeech::connect(&error);
        QVERIFY2(m_speech, qPrintable(error));
    }
    void cleanupTestCase() { m_speech.reset(); }

    void voicesComeFromTheModules()
    {
        QVERIFY2(m_speech->voiceCount() >= 20, qPrintable(QString::number(m_speech->voiceCount())));
        for (int v = 1; v <= m_speech->voiceCount(); ++v)
            QVERIFY2(m_speech->voiceNameAt(v).endsWith(QStringLiteral(" (espeak-ng)")),
                     qPrintable(m_speech->voiceNameAt(v)));
        QVERIFY(m_speech->voiceNameAt(0).isEmpty());
        QVERIFY(m_speech->voiceNameAt(m_speech->voiceCount() + 1).isEmpty());
        const int german = m_speech->findBestVoice(QStringLiteral("de"));
        QVERIFY(german > 0);
        QCOMPARE(m_speech->findBestVoice(m_speech->voiceNameAt(german)), german);
        QCOMPARE(m_speech->findBestVoice(QStringLiteral("xx-nowhere")), 0);
        // "0": the user's language; American English for a locale without
        // a voice (the tests run in the C locale); never none.
        const int chosen = m_speech->findBestVoice(QStringLiteral("0"));
        QVERIFY(chosen > 0);
        if (QLocale::system().language() == QLocale::C)
            QVERIFY2(m_speech->voiceNameAt(chosen).startsWith(QStringLiteral("English")),
                     qPrintable(m_speech->voiceNameAt(chosen)));
    }

    void rangesAndMapping_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("pitch");
        QTest::newRow("lowest") << 0 << -100 << -100;
        QTest::newRow("pitch middle") << 50 << -100 << 0;
        QTest::newRow("speed lowest") << 80 << -100 << 60;
        QTest::newRow("speed a fresh voice starts at") << 185 << 0 << 100;
        QTest::newRow("speed above it") << 265 << 30 << 100;
        QTest::newRow("speed highest") << 450 << 100 << 100;
        QTest::newRow("past the top") << 9999 << 100 << 100;
    }
    void rangesAndMapping()
    {
        QFETCH(int, value);
        QFETCH(int, rate);
        QFETCH(int, pitch);
        QCOMPARE(SpeechDispatcherSpeech::serviceRate(value), rate);
        QCOMPARE(SpeechDispatcherSpeech::servicePitch(value), pitch);
    }

    void speaksIntoTheSoundServer()
    {
        Recorder recorder(m_service.pulse());
        m_speech->setSpeechSpeed(185);
        QVERIFY(m_speech->speakText(Sentence));
        QCOMPARE(m_speech->speakingState(), int(SpeechControl::Speaking));
        QCOMPARE(waitWhileSpeaking(*m_speech), int(SpeechControl::Idle));
        QVERIFY(recorder.waitForSamples(recorder.samples().size() + Rate / 5));
        const std::vector<int16_t> heard = voiced(recorder.samples());
        QVERIFY2(heard.size() > Rate, qPrintable(QString::number(heard.size())));
    }

    void speedChangesTheAudio()
    {
        const size_t slow = soundingLength(spoken(80, 50));
        const size_t fast = soundingLength(spoken(450, 50));
        QVERIFY2(fast > 0 && slow > fast * 2, qPrintable(QStringLiteral("%1 vs %2").arg(slow).arg(fast)));
    }

    void pitchChangesTheAudio()
    {
        const double low = audiomeasure::medianPitchHz(spoken(185, 0), Rate);
        const double high = audiomeasure::medianPitchHz(spoken(185, 100), Rate);
        QVERIFY2(low > 0 && high > low * 1.3,
                 qPrintable(QStringLiteral("%1 Hz vs %2 Hz").arg(low).arg(high)));
    }

    void voiceChangesTheAudio()
    {
        const int english = m_speech->findBestVoice(QStringLiteral("en"));
        const int finnish = m_speech->findBestVoice(QStringLiteral("fi"));
        QVERIFY(english > 0 && finnish > 0 && english != finnish);
        // A number is read by each voice's own rules: in Finnish its words
        // are longer (about a third, here). The same voice again sounds as
        // long as before, so the difference is the voice's.
        const QString number = QStringLiteral("7777777");
        QVERIFY(m_speech->selectVoice(english));
        const size_t inEnglish = soundingLength(spoken(185, 50, number));
        QVERIFY(m_speech->selectVoice(finnish));
        const size_t inFinnish = soundingLength(spoken(185, 50, number));
        QVERIFY(m_speech->selectVoice(english));
        const size_t inEnglishAgain = soundingLength(spoken(185, 50, number));
        const QString figures = QStringLiteral("English %1, Finnish %2, English again %3")
                                    .arg(inEnglish)
                                    .arg(inFinnish)
                                    .arg(inEnglishAgain);
        QVERIFY2(inEnglish > 0 && inFinnish > inEnglish * 1.15, qPrintable(figures));
        QVERIFY2(std::max(inEnglish, inEnglishAgain) - std::min(inEnglish, inEnglishAgain) <= inEnglish / 20,
                 qPrintable(figures));
    }

    // Stop silences at once: the seconds of speech still queued are not
    // heard. The recording reaches this process with a lag of its own (the
    // sound server's and the pipe's), more on a loaded machine, so the
    // silence is looked for from a quarter second after the samples read
    // when Stop was pressed; how fast Stop acts is a matter for a benchmark.
    void stopSilencesAtOnce()
    {
        Recorder recorder(m_service.pulse());
        m_speech->setSpeechSpeed(120);
        QVERIFY(m_speech->speakText(Sentence + u' ' + Sentence + u' ' + Sentence));
        // Wait until the speech is heard.
        const QDeadlineTimer deadline(30000);
        while (voiced(recorder.samples()).empty() && !deadline.hasExpired())
            QTest::qWait(20);
        QVERIFY(!voiced(recorder.samples()).empty());
        const size_t stoppedAt = recorder.samples().size();
        QVERIFY(m_speech->stopSpeaking());
        QCOMPARE(m_speech->speakingState(), int(SpeechControl::Idle));
        QVERIFY(recorder.waitForSamples(stoppedAt + Rate));
        const std::vector<int16_t> &all = recorder.samples();
        const std::vector<int16_t> after(all.begin() + long(stoppedAt + Rate / 4),
                                         all.begin() + long(stoppedAt + Rate));
        QVERIFY2(voiced(after).empty(), qPrintable(QString::number(voiced(after).size())));
        m_speech->setSpeechSpeed(185);
    }

    void unreachableServiceSaysWhy()
    {
        const QByteArray address = qgetenv("SPEECHD_ADDRESS");
        qputenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/vocalia-test/speechd.sock");
        QString error;
        const auto none = SpeechDispatcherSpeech::connect(&error);
        qputenv("SPEECHD_ADDRESS", address);
        QVERIFY(!none);
        QVERIFY(!error.isEmpty());
    }

private:
    // The voiced part of a text spoken at a speed and pitch.
    std::vector<int16_t> spoken(int speed, int pitch, const QString &text = Sentence)
    {
        Recorder recorder(m_service.pulse());
        m_speech->setSpeechSpeed(speed);
        m_speech->setSpeechPitch(pitch);
        if (!m_speech->speakText(text) || waitWhileSpeaking(*m_speech) != SpeechControl::Idle)
            return {};
        recorder.waitForSamples(recorder.samples().size() + Rate / 5);
        m_speech->setSpeechPitch(50);
        return voiced(recorder.samples());
    }

    test::SpeechService m_service;
    std::unique_ptr<SpeechDispatcherSpeech> m_speech;
};

QTEST_GUILESS_MAIN(TestSpeechDispatcherSpeech)
#include "tst_speechdispatcherspeech.moc"

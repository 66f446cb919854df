#include "support/audiomeasure.h"
#include "support/speechwait.h"
#include "support/wavreader.h"

#include "platform/audio/wavfilesink.h"
#include "platform/engines/espeakspeech.h"
#include "support/memorysink.h"

#include <QTemporaryDir>
#include <QTest>

#include <numeric>
#include <thread>

using namespace vocalia;

namespace {

std::vector<int16_t> ramp(size_t count, int16_t from)
{
    std::vector<int16_t> samples(count);
    std::iota(samples.begin(), samples.end(), from);
    return samples;
}

} // namespace

class TestAudioSinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wavHeaderAndSamples_data();
    void wavHeaderAndSamples();
    void wavIsValidAfterEveryDrain();
    void wavKeepsUtterancesInOneFile();
    void wavRefusesAnotherRate();
    void wavUnwritable_data();
    void wavUnwritable();
    void wavFromTheEngine();
    void memoryKeepsEverything();
    void memoryIsSafeAcrossThreads();

private:
    QTemporaryDir m_dir;
};

void TestAudioSinks::wavHeaderAndSamples_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("count");
    QTest::newRow("engine rate") << 22050 << 1000;
    QTest::newRow("odd count") << 16000 << 7;
    QTest::newRow("nothing written") << 44100 << 0;
    QTest::newRow("more than one write buffer") << 8000 << 10000;
}

void TestAudioSinks::wavHeaderAndSamples()
{
    QFETCH(int, sampleRate);
    QFETCH(int, count);
    const QString path = m_dir.filePath(QStringLiteral("header.wav"));
    const std::vector<int16_t> samples = ramp(static_cast<size_t>(count), -3);
    {
        WavFileSink sink(path);
        QVERIFY(sink.open(sampleRate));
        QVERIFY(sink.write(samples.data(), samples.size()));
        QVERIFY(sink.close());
    }
    const WavContent wav = readWav(path);
    QVERIFY2(wav.problem.isEmpty(), qPrintable(wav.problem));
    QCOMPARE(wav.format, 1);
    QCOMPARE(wav.channels, 1);
    QCOMPARE(wav.sampleRate, sampleRate);
    QCOMPARE(wav.byteRate, sampleRate * 2);
    QCOMPARE(wav.blockAlign, 2);
    QCOMPARE(wav.bitsPerSample, 16);
    QCOMPARE(wav.samples, samples);
}

void TestAudioSinks::wavIsValidAfterEveryDrain()
{
    const QString path = m_dir.filePath(QStringLiteral("drained.wav"));
    WavFileSink sink(path);
    QVERIFY(sink.open(22050));
    const std::vector<int16_t> samples = ramp(500, 100);
    for (int round = 1; round <= 3; ++round) {
        QVERIFY(sink.write(samples.data(), samples.size()));
        QVERIFY(sink.drain());
        const WavContent wav = readWav(path);
        QVERIFY2(wav.problem.isEmpty(), qPrintable(wav.problem));
        QCOMPARE(wav.samples.size(), samples.size() * static_cast<size_t>(round));
    }
}

void TestAudioSinks::wavKeepsUtterancesInOneFile()
{
    const QString path = m_dir.filePath(QStringLiteral("two.wav"));
    {
        WavFileSink sink(path);
        const std::vector<int16_t> first = ramp(10, 0);
        const std::vector<int16_t> second = ramp(5, 1000);
        QVERIFY(sink.open(22050));
        QVERIFY(sink.write(first.data(), first.size()));
        QVERIFY(sink.drain());
        QVERIFY(sink.open(22050));
        QVERIFY(sink.write(second.data(), second.size()));
    }
    const WavContent wav = readWav(path);
    QVERIFY2(wav.problem.isEmpty(), qPrintable(wav.problem));
    QCOMPARE(wav.samples.size(), size_t(15));
    QCOMPARE(wav.samples.at(10), int16_t(1000));
}

void TestAudioSinks::wavRefusesAnotherRate()
{
    WavFileSink sink(m_dir.filePath(QStringLiteral("rate.wav")));
    QVERIFY(sink.open(22050));
    QVERIFY(!sink.open(16000));
    QVERIFY(!sink.errorString().isEmpty());
    QVERIFY(sink.open(22050));
}

void TestAudioSinks::wavUnwritable_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing folder") << m_dir.filePath(QStringLiteral("no/such/folder/x.wav"));
    QTest::newRow("a folder") << m_dir.path();
}

void TestAudioSinks::wavUnwritable()
{
    QFETCH(QString, path);
    WavFileSink sink(path);
    QVERIFY(!sink.open(22050));
    QVERIFY(sink.errorString().contains(path));
    const int16_t sample = 1;
    QVERIFY(!sink.write(&sample, 1));
    QVERIFY(!sink.drain());
}

void TestAudioSinks::wavFromTheEngine()
{
    const QString path = m_dir.filePath(QStringLiteral("spoken.wav"));
    auto sink = std::make_shared<WavFileSink>(path);
    {
        EspeakSpeech speech(sink);
        QVERIFY(speech.speakText(QStringLiteral("Writing speech to a file.")));
        QCOMPARE(waitWhileSpeaking(speech), int(SpeechControl::Idle));
    }
    // Valid before close: the drain at the end of the utterance patched it.
    const WavContent wav = readWav(path);
    QVERIFY2(wav.problem.isEmpty(), qPrintable(wav.problem));
    QCOMPARE(wav.sampleRate, 22050);
    QVERIFY(wav.samples.size() > 22050 / 2);
    QVERIFY(audiomeasure::rms(wav.samples) > 500);
}

void TestAudioSinks::memoryKeepsEverything()
{
    MemorySink sink;
    QCOMPARE(sink.sampleRate(), 0);
    QVERIFY(sink.open(22050));
    const std::vector<int16_t> first = ramp(3, 1);
    const std::vector<int16_t> second = ramp(2, 9);
    QVERIFY(sink.write(first.data(), first.size()));
    QVERIFY(sink.write(second.data(), second.size()));
    sink.flush();
    QCOMPARE(sink.samples(), (std::vector<int16_t>{1, 2, 3, 9, 10}));
    QCOMPARE(sink.sampleRate(), 22050);
    QCOMPARE(sink.openCount(), 1);
    QCOMPARE(sink.flushCount(), 1);
    sink.clear();
    QCOMPARE(sink.sampleCount(), size_t(0));
}

void TestAudioSinks::memoryIsSafeAcrossThreads()
{
    MemorySink sink;
    QVERIFY(sink.open(22050));
    constexpr size_t Writes = 2000;
    std::thread writer([&] {
        const std::vector<int16_t> chunk = ramp(64, 0);
        for (size_t i = 0; i < Writes; ++i)
            sink.write(chunk.data(), chunk.size());
    });
    size_t seen = 0;
    while (seen < Writes * 64) {
        const std::vector<int16_t> copy = sink.samples();
        QVERIFY(copy.size() >= seen);
        QCOMPARE(copy.size() % 64, size_t(0));
        seen = copy.size();
    }
    writer.join();
    QCOMPARE(sink.sampleCount(), Writes * 64);
}

QTEST_GUILESS_MAIN(TestAudioSinks)
#include "tst_audiosinks.moc"

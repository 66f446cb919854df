// How fast the speech adapter answers and speaks, each next to a plain
// reference measured in the same run: the text conversion speakText() cannot
// avoid, and espeak-ng called directly without the worker. The desktop's
// speech service is measured where the sound server has the audio, beside
// the built-in espeak-ng measured there the same way.

#include "support/monitorrecorder.h"
#include "support/pulseserver.h"
#include "support/speechservice.h"

#include "benchmain.h"
#include "platform/audio/audiosink.h"
#include "platform/audio/pulseaudiosink.h"
#include "platform/engines/espeakengine.h"
#include "platform/engines/espeakspeech.h"
#include "platform/engines/speechdispatcherspeech.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using namespace vocalia;
using Clock = std::chrono::steady_clock;

namespace {

const QString TenWords = QStringLiteral("The quick brown fox jumps over the lazy dog today.");
const QString Paragraph = QStringLiteral(
    "Speech synthesis turns written words into sound. This paragraph is long enough to give a few seconds of "
    "audio, so that the time the engine needs can be set against the time the audio lasts when played.");

// Counts samples, notes when the first one came and tells when an utterance
// is over. Nothing is played.
class TimingSink : public AudioSink
{
public:
    bool open(int sampleRate) override
    {
        std::lock_guard lock(m_mutex);
        m_rate = sampleRate;
        return true;
    }
    bool write(const int16_t *, size_t count) override
    {
        std::lock_guard lock(m_mutex);
        if (m_samples == 0)
            m_firstChunk = Clock::now();
        m_samples += count;
        m_cond.notify_all();
        return true;
    }
    bool drain() override
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_cond.notify_all();
        return true;
    }
    void flush() override { drain(); }
    QString errorString() const override { return {}; }

    void reset()
    {
        std::lock_guard lock(m_mutex);
        m_samples = 0;
        m_done = false;
    }
    Clock::time_point waitForFirstChunk()
    {
        std::unique_lock lock(m_mutex);
        m_cond.wait(lock, [this] { return m_samples > 0 || m_done; });
        return m_firstChunk;
    }
    size_t waitUntilDone()
    {
        std::unique_lock lock(m_mutex);
        m_cond.wait(lock, [this] { return m_done; });
        return m_samples;
    }
    int rate() const
    {
        std::lock_guard lock(m_mutex);
        return m_rate;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_rate = 0;
    size_t m_samples = 0;
    bool m_done = false;
    Clock::time_point m_firstChunk;
};

double secondsSince(Clock::time_point start, Clock::time_point end = Clock::now())
{
    return std::chrono::duration<double>(end - start).count();
}

void SpeakTextReturn(benchmark::State &state)
{
    auto sink = std::make_shared<TimingSink>();
    EspeakSpeech speech(sink);
    for (auto _ : state) {
        sink->reset();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(speech.speakText(TenWords));
        state.SetIterationTime(secondsSince(start));
        speech.stopSpeaking();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(SpeakTextReturn)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Reference: turning the text into UTF-8, which any engine call needs.
void SpeakTextReturnReference(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TenWords.toUtf8());
}
BENCHMARK(SpeakTextReturnReference)->Unit(benchmark::kMicrosecond);

void FirstChunkLatency(benchmark::State &state)
{
    auto sink = std::make_shared<TimingSink>();
    EspeakSpeech speech(sink);
    for (auto _ : state) {
        sink->reset();
        const auto start = Clock::now();
        speech.speakText(TenWords);
        state.SetIterationTime(secondsSince(start, sink->waitForFirstChunk()));
        speech.stopSpeaking();
        // The stopped utterance ends with a flush; wait for it so that it
        // cannot be taken for the end of the next one.
        sink->waitUntilDone();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(FirstChunkLatency)->UseManualTime()->Unit(benchmark::kMillisecond);

void SynthesisSpeed(benchmark::State &state)
{
    auto sink = std::make_shared<TimingSink>();
    EspeakSpeech speech(sink);
    double audioSeconds = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        sink->reset();
        const auto start = Clock::now();
        speech.speakText(Paragraph);
        const size_t samples = sink->waitUntilDone();
        wallSeconds += secondsSince(start);
        audioSeconds += static_cast<double>(samples) / sink->rate();
        QCoreApplication::processEvents();
    }
    state.counters["audio_s"] = benchmark::Counter(audioSeconds, benchmark::Counter::kAvgIterations);
    state.counters["x_realtime"] = audioSeconds / wallSeconds;
}
BENCHMARK(SynthesisSpeed)->Unit(benchmark::kMillisecond);

// SpeakOut to the first sound at a private null sink's monitor, and Stop to
// silence there: the built-in espeak-ng (through PulseAudio) and the desktop's
// speech service (speech-dispatcher with its espeak-ng module) on the same
// sound server, the service warm. Both include the monitor's own lag (a 5 ms
// block and the server's hand-over) alike. Reported as the median, the 95th
// percentile and the worst of the utterances, in milliseconds.
constexpr int MonitoredUtterances = 20;
const QString LongSentence = QStringLiteral(
    "the quick brown fox jumps over the lazy dog and keeps running across the wide green field "
    "without ever stopping to rest for a moment");

struct MonitorRig
{
    test::SpeechService service;
    test::MonitorRecorder recorder;
    // Why nothing can be measured at the monitor, or only the service cannot.
    QString audioError;
    QString serviceError;
};
std::unique_ptr<MonitorRig> s_rig;

MonitorRig &monitorRig()
{
    if (s_rig)
        return *s_rig;
    s_rig = std::make_unique<MonitorRig>();
    MonitorRig &rig = *s_rig;
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
        rig.audioError = QStringLiteral("pulseaudio is not installed: nothing measured at the sound server");
        return rig;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher")).isEmpty())
        rig.serviceError = QStringLiteral("speech-dispatcher is not installed (Debian: speech-dispatcher, "
                                          "speech-dispatcher-espeak-ng): the speech service is skipped");
    const QString why = rig.service.start();
    if (!rig.service.pulse().isRunning())
        rig.audioError = why;
    else if (rig.serviceError.isEmpty())
        rig.serviceError = why;
    if (rig.audioError.isEmpty())
        rig.audioError = rig.recorder.start(rig.service.pulse().serverString(), PulseServer::monitorSource());
    return rig;
}

struct Heard
{
    double firstSoundMs = 0;
    double silenceMs = 0;
};

double millisecondsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// One utterance: spoken, stopped a fifth of a second into its sound, and
// silent for longer than any pause between its words.
std::optional<Heard> speakAndStop(test::MonitorRecorder &recorder, SpeechControl &speech)
{
    using namespace std::chrono_literals;
    const auto start = Clock::now();
    if (!speech.speakText(LongSentence))
        return std::nullopt;
    const auto sound = recorder.waitForSound(start, 10s);
    // Stopped while sound is arriving.
    const auto stillSounding = sound ? recorder.waitForSound(*sound + 200ms, 10s) : std::nullopt;
    if (!stillSounding)
        return std::nullopt;
    const auto stopped = Clock::now();
    speech.stopSpeaking();
    const auto silence = recorder.waitForSilence(stopped, 400ms, 10s);
    QCoreApplication::processEvents();
    if (!silence)
        return std::nullopt;
    return Heard{millisecondsSince(start, *sound), millisecondsSince(stopped, *silence)};
}

void reportSpread(benchmark::State &state, const char *name, std::vector<double> values)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    const auto rank = [&](double share) {
        return values[static_cast<size_t>(std::ceil(share * static_cast<double>(values.size()))) - 1];
    };
    state.counters[std::string(name) + "_p50_ms"] = rank(0.5);
    state.counters[std::string(name) + "_p95_ms"] = rank(0.95);
    state.counters[std::string(name) + "_max_ms"] = values.back();
}

enum class Engine { BuiltIn, Service };

void FirstSoundAndStopAtMonitor(benchmark::State &state, Engine engine)
{
    MonitorRig &rig = monitorRig();
    const QString why = !rig.audioError.isEmpty()   ? rig.audioError
                        : engine == Engine::Service ? rig.serviceError
                                                    : QString();
    if (!why.isEmpty()) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    std::unique_ptr<SpeechControl> speech;
    if (engine == Engine::Service) {
        QString error;
        speech = SpeechDispatcherSpeech::connect(&error);
        if (!speech) {
            state.SkipWithError(("speech-dispatcher: " + error).toUtf8().constData());
            return;
        }
    } else {
        speech = std::make_unique<EspeakSpeech>(std::make_shared<PulseAudioSink>(
            QStringLiteral("Vocalia benchmark"), rig.service.pulse().serverString()));
    }
    // Warm: the engine loaded, the audio stream open.
    for (int i = 0; i < 2; ++i) {
        if (!speakAndStop(rig.recorder, *speech)) {
            state.SkipWithError("no sound, or no silence after Stop, at the sound server");
            return;
        }
    }
    std::vector<double> firstSound;
    std::vector<double> silence;
    for (auto _ : state) {
        const std::optional<Heard> heard = speakAndStop(rig.recorder, *speech);
        if (!heard) {
            state.SkipWithError("no sound, or no silence after Stop, at the sound server");
            break;
        }
        state.SetIterationTime(heard->firstSoundMs / 1000);
        firstSound.push_back(heard->firstSoundMs);
        silence.push_back(heard->silenceMs);
    }
    reportSpread(state, "first_sound", firstSound);
    reportSpread(state, "stop_silence", silence);
}
BENCHMARK_CAPTURE(FirstSoundAndStopAtMonitor, espeak_ng, Engine::BuiltIn)
    ->Iterations(MonitoredUtterances)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstSoundAndStopAtMonitor, speech_dispatcher, Engine::Service)
    ->Iterations(MonitoredUtterances)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Reference for both latency and speed: espeak-ng called on this thread, no
// worker, no queue, same chunk size. espeak-ng is process-global and cannot
// be started twice, so these borrow the adapter's engine once its worker is
// idle for good: they are registered last and take over its callback.
struct DirectRun
{
    Clock::time_point firstChunk;
    size_t samples = 0;
    bool stopAtFirstChunk = false;
};
DirectRun *s_direct = nullptr;

int directCallback(short *, int count, espeak_EVENT *)
{
    if (count > 0 && s_direct->samples == 0)
        s_direct->firstChunk = Clock::now();
    s_direct->samples += static_cast<size_t>(std::max(count, 0));
    return s_direct->stopAtFirstChunk && s_direct->samples > 0 ? 1 : 0;
}

void directSynth(benchmark::State &state, bool stopAtFirstChunk, const QString &text)
{
    const int rate = EspeakEngine::instance().sampleRate();
    if (rate <= 0) {
        state.SkipWithError("espeak-ng does not start");
        return;
    }
    espeak_SetSynthCallback(directCallback);
    espeak_SetVoiceByName("gmw/en-US");
    espeak_SetParameter(espeakRATE, 185, 0);
    const QByteArray utf8 = text.toUtf8();
    double audioSeconds = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        DirectRun run;
        run.stopAtFirstChunk = stopAtFirstChunk;
        s_direct = &run;
        const auto start = Clock::now();
        espeak_Synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8, nullptr, nullptr);
        const auto end = Clock::now();
        state.SetIterationTime(secondsSince(start, stopAtFirstChunk ? run.firstChunk : end));
        wallSeconds += secondsSince(start, end);
        audioSeconds += static_cast<double>(run.samples) / rate;
    }
    s_direct = nullptr;
    if (!stopAtFirstChunk)
        state.counters["x_realtime"] = audioSeconds / wallSeconds;
}

void FirstChunkLatencyReference(benchmark::State &state)
{
    directSynth(state, true, TenWords);
}
BENCHMARK(FirstChunkLatencyReference)->UseManualTime()->Unit(benchmark::kMillisecond);

void SynthesisSpeedReference(benchmark::State &state)
{
    directSynth(state, false, Paragraph);
}
BENCHMARK(SynthesisSpeedReference)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int result = vocalia::test::RunBenchmarks(argc, argv);
    s_rig.reset();
    return result;
}

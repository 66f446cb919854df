// What the speech queue costs while speech plays: the processor time the
// program's event loop uses while the queue has half a second of "speech"
// on the engine and moves on when it ends, against a plain polling wait
// that lets events run in a loop without blocking.
#include "base/runstate.h"
#include "base/speechcontrol.h"
#include "base/userprompts.h"
#include "speech/speakoutview.h"
#include "speech/speechqueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace vocalia;

namespace {

// Speech that plays for a fixed wall-clock time and says so by a queued
// signal when it ends, as the real engine does.
class TimedSpeech : public SpeechControl
{
public:
    explicit TimedSpeech(int ms) : m_ms(ms) {}
    bool speakText(const QString &) override
    {
        // Set before the call returns, so a caller that polls straight away does not take the
        // speech for finished.
        m_speaking = true;
        // The timer fires only while this thread processes events, so a wait that blocks them
        // would never see the end. With this as its context, the callback is dropped if the object
        // is destroyed first.
        QTimer::singleShot(m_ms, this, [this] {
            // Cleared before the signal, so a directly connected slot already reads Idle.
            m_speaking = false;
            Q_EMIT stateChanged();
        });
        return true;
    }
    int speakingState() const override { return m_speaking ? Speaking : Idle; }
    // Reports success but leaves the timer running, so the speech keeps its full length.
    bool stopSpeaking() override { return true; }
    int voiceCount() const override { return 1; }
    QString voiceNameAt(int) const override { return {}; }
    int currentVoice() const override { return 1; }
    bool setCurrentVoice(int) override { return true; }
    int findBestVoice(const QString &) const override { return 1; }
    bool selectVoice(int) override { return true; }
    int speechSpeed() const override { return 185; }
    bool setSpeechSpeed(int) override { return true; }
    int speechPitch() const override { return 50; }
    bool setSpeechPitch(int) override { return true; }
    int speedMinimum() const override { return 80; }
    int speedMaximum() const override { return 450; }
    int pitchMinimum() const override { return 0; }
    int pitchMaximum() const override { return 100; }

private:
    int m_ms;
    bool m_speaking = false;
};

// Wants no text window and ignores every update, so no display work enters the measured time.
class NoView : public SpeakOutView
{
public:
    bool textWindowWanted() const override { return false; }
    void setTextWindowWanted(bool) override {}
    void openTextWindow() override {}
    void showSpokenText(const QString &) override {}
    void setBusyPointer(bool) override {}
};

// Answers at once with an empty string, so no dialog can hold up a run.
class NoPrompts : public UserPrompts
{
public:
    void showMessage(const QString &, Icon) override {}
    QString askText(const QString &, const QString &, const QString &) override { return {}; }
    QString askFileToOpen(const QString &, const QString &) override { return {}; }
};

// Processor time of the whole process, all threads included. Time spent blocked adds nothing,
// which is what tells a sleeping wait from a spinning one.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

constexpr int kSpeechMs = 500;

// The program's own event loop stands in for the application's: it runs
// until the queue says it is done with the utterance.
void BM_QueuedSpeech(benchmark::State &state)
{
    RunState run;
    TimedSpeech speech(kSpeechMs);
    NoPrompts prompts;
    NoView view;
    SpeechQueue queue(run, speech, prompts, view);
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double before = cpuSeconds();
        QEventLoop loop;
        queue.enqueue(plainUtterance(QStringLiteral("hello there")), [&loop](bool) { loop.quit(); });
        loop.exec();
        cpu += cpuSeconds() - before;
        wall += clock.nsecsElapsed() / 1e9;
    }
    state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_QueuedSpeech)->Iterations(4)->Unit(benchmark::kMillisecond);

// The plain reference: poll the state and let events run in a tight loop.
void BM_PollingWaitReference(benchmark::State &state)
{
    TimedSpeech speech(kSpeechMs);
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double before = cpuSeconds();
        speech.speakText(QStringLiteral("hello there"));
        // processEvents() returns at once when nothing is pending, so this loop spins; it also
        // delivers the timer that ends it.
        while (speech.speakingState() != SpeechControl::Idle)
            QCoreApplication::processEvents();
        cpu += cpuSeconds() - before;
        wall += clock.nsecsElapsed() / 1e9;
    }
    state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_PollingWaitReference)->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Timers and event processing need the application object, so it is created before the
    // benchmarks run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The reader on a real desktop: Xvfb, the accessibility bus and the AOL
// imitation client, read through the X11 window system and spoken by
// espeak-ng into a sink that notes when each utterance's first sample comes.
//
// MessageToFirstSample: from a message appearing in a conversation window
// to its first audio sample, over 50 messages at the default poll interval,
// with the arrivals spread over the poll period; p50 and p95 are reported.
// MessageToFirstSampleAnnounced is the program's own path: the client's
// announcement on the accessibility bus starts the pass, the poll stays as
// a safety net. MessageToFirstSample is the same with the poll alone, and
// MessageToFirstSampleReference the least there is to do: one pass run the
// moment the client has shown the message.
//
// IdlePass: a pass over five conversation windows with nothing new, against
// the least such a pass must do: ask each window's text once.
#include "base/windowsystem.h"
#include "benchmain.h"
#include "benchprogram.h"
#include "platform/audio/audiosink.h"
#include "platform/engines/espeakspeech.h"
#include "platform/x11/x11windowsystem.h"
#include "sources/sourcelist.h"
#include "support/desktopsession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using namespace vocalia;
using namespace vocalia::test;
using Clock = std::chrono::steady_clock;

namespace {

const QString AolClient = QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient");
const QStringList Buddies = {QStringLiteral("Bob"), QStringLiteral("Ann"), QStringLiteral("Cid"),
                             QStringLiteral("Dee"), QStringLiteral("Eve")};

// Notes the time of each utterance's first sample. Nothing is played.
class FirstSampleSink : public AudioSink
{
public:
    bool open(int) override
    {
        std::lock_guard lock(m_mutex);
        m_waitingForFirst = true;
        return true;
    }
    bool write(const int16_t *, size_t count) override
    {
        std::lock_guard lock(m_mutex);
        if (m_waitingForFirst && count > 0) {
            m_firstSamples.push_back(Clock::now());
            m_waitingForFirst = false;
        }
        return true;
    }
    bool drain() override { return true; }
    void flush() override {}
    QString errorString() const override { return {}; }

    size_t utterances() const
    {
        std::lock_guard lock(m_mutex);
        return m_firstSamples.size();
    }
    Clock::time_point firstSample(size_t utterance) const
    {
        std::lock_guard lock(m_mutex);
        return m_firstSamples.at(utterance);
    }

private:
    mutable std::mutex m_mutex;
    bool m_waitingForFirst = false;
    std::vector<Clock::time_point> m_firstSamples;
};

// The whole setting: a desktop of its own, the client with five windows
// already read, and the program on the AOL IM source.
struct RealDesktop : ProgramOnDesktop
{
    DesktopSession session;
    ClientProcess aol;
    std::unique_ptr<X11WindowSystem> windows;
    std::shared_ptr<FirstSampleSink> sink = std::make_shared<FirstSampleSink>();
    std::unique_ptr<EspeakSpeech> speech;
    QString failure;

    RealDesktop()
    {
        failure = session.start();
        if (!failure.isEmpty())
            return;
        if (!aol.start(AolClient, session.environment())) {
            failure = QStringLiteral("the imitation client does not start");
            return;
        }
        QStringList list = {QStringLiteral("buddylist"), QStringLiteral("me2"),
                            QStringLiteral("Buddies (%1/%1)").arg(Buddies.size())};
        list << Buddies;
        bool ok = aol.command(list);
        for (const QString &buddy : Buddies) {
            ok = ok && aol.command({QStringLiteral("open"), buddy}) &&
                 aol.command({QStringLiteral("say"), buddy, buddy, QStringLiteral("an old line")});
        }
        windows = std::make_unique<X11WindowSystem>(clientWindows());
        if (!ok || !windows->connected()) {
            failure = QStringLiteral("the client's windows cannot be set up");
            return;
        }
        speech = std::make_unique<EspeakSpeech>(sink);
        failure = start(*windows, *speech, QStringLiteral("AOL IM"));
        if (!failure.isEmpty())
            return;
        // The first sighting of each window is remembered, not spoken.
        program->pollSource();
        waitUntilQuiet();
    }

    // Announcements on or off; the source is chosen again for it, and its
    // windows seen afresh.
    void useAnnouncements(bool on)
    {
        if (switched->announces == on)
            return;
        switched->announces = on;
        // Watching is set up as the source changes.
        program->chooseSource(QStringLiteral("ClipBoard"));
        program->chooseSource(QStringLiteral("AOL IM"));
        program->pollSource();
        waitUntilQuiet();
    }

    void runEventsFor(int ms)
    {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    void waitUntilQuiet()
    {
        const QDeadlineTimer deadline(20000);
        while (speech->speakingState() == SpeechControl::Speaking && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // Shows a message and gives the time it appeared; false when the client
    // did not show it.
    bool show(int n, Clock::time_point &shownAt)
    {
        const Clock::time_point sent = Clock::now();
        if (!aol.command({QStringLiteral("say"), QStringLiteral("Bob"), QStringLiteral("Bob"),
                          QStringLiteral("message number %1 arrives").arg(n)}))
            return false;
        // The client answers once the window shows the text, so the message
        // appeared between sending and the answer: the middle is taken, off
        // by at most half that round trip (well under a millisecond).
        shownAt = sent + (Clock::now() - sent) / 2;
        return true;
    }

    // Runs events until the next utterance's first sample; its time.
    bool waitForUtterance(size_t utterance, Clock::time_point &at)
    {
        const QDeadlineTimer deadline(10000);
        while (sink->utterances() <= utterance && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (sink->utterances() <= utterance)
            return false;
        at = sink->firstSample(utterance);
        return true;
    }
};

std::unique_ptr<RealDesktop> s_desktop;

RealDesktop *SharedDesktop(benchmark::State &state)
{
    if (!s_desktop)
        s_desktop = std::make_unique<RealDesktop>();
    if (!s_desktop->failure.isEmpty()) {
        state.SkipWithError(qPrintable(s_desktop->failure));
        return nullptr;
    }
    return s_desktop.get();
}

const int Messages = BenchMessageCount(50);

enum class Path { Announced, PollOnly, PassAtOnce };

// Announced: the program's own path, announcements and the poll; PollOnly:
// the program's timer alone; PassAtOnce: one pass run as soon as the message
// is shown.
void Latency(benchmark::State &state, Path path)
{
    RealDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    d->useAnnouncements(path == Path::Announced);
    const bool usePoll = path != Path::PassAtOnce;
    const int interval = d->program->options().pollInterval;
    std::vector<double> latencies;
    for (auto _ : state) {
        latencies.clear();
        if (usePoll)
            d->program->startPolling();
        for (int n = 0; n < Messages; ++n) {
            // Arrivals spread over the poll period, as real messages are.
            d->runEventsFor((n * 37) % std::max(interval, 1));
            const size_t utterance = d->sink->utterances();
            Clock::time_point shown;
            Clock::time_point firstSample;
            if (!d->show(n, shown)) {
                state.SkipWithError("the client did not show a message");
                break;
            }
            if (!usePoll)
                d->program->pollSource();
            if (!d->waitForUtterance(utterance, firstSample)) {
                state.SkipWithError("a message was never spoken");
                break;
            }
            latencies.push_back(std::chrono::duration<double, std::milli>(firstSample - shown).count());
            d->waitUntilQuiet();
        }
        d->program->stopPolling();
        if (latencies.empty())
            break;
        state.SetIterationTime(Percentile(latencies, 0.5) / 1000.0);
    }
    if (latencies.empty())
        return;
    state.counters["p50_ms"] = Percentile(latencies, 0.50);
    state.counters["p95_ms"] = Percentile(latencies, 0.95);
    state.counters["max_ms"] = Percentile(latencies, 1.0);
    state.counters["poll_ms"] = interval;
    state.counters["messages"] = double(latencies.size());
    if (path == Path::Announced)
        std::fprintf(stderr,
                     "message to first sample, announced, over %zu messages: p50 %.1f ms, p95 %.1f ms, "
                     "max %.1f ms (goal: p95 under 30 ms)\n",
                     latencies.size(), Percentile(latencies, 0.5), Percentile(latencies, 0.95),
                     Percentile(latencies, 1.0));
}

void MessageToFirstSampleAnnounced(benchmark::State &state)
{
    Latency(state, Path::Announced);
}
BENCHMARK(MessageToFirstSampleAnnounced)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void MessageToFirstSample(benchmark::State &state)
{
    Latency(state, Path::PollOnly);
}
BENCHMARK(MessageToFirstSample)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void MessageToFirstSampleReference(benchmark::State &state)
{
    Latency(state, Path::PassAtOnce);
}
BENCHMARK(MessageToFirstSampleReference)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void IdlePass(benchmark::State &state)
{
    RealDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    d->program->pollSource();
    d->waitUntilQuiet();
    const size_t before = d->sink->utterances();
    for (auto _ : state)
        d->program->pollSource();
    if (d->sink->utterances() != before)
        state.SkipWithError("an idle pass spoke");
    state.counters["windows"] = double(Buddies.size());
}
BENCHMARK(IdlePass)->Unit(benchmark::kMillisecond);

// What no pass can leave out: every conversation control's text, asked once.
void IdlePassReference(benchmark::State &state)
{
    RealDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    WindowSystem &windows = *d->windows;
    std::vector<WindowHandle> controls;
    for (WindowHandle w = windows.findWindow(QStringLiteral("AIM_IMessage")); w != NoWindow;
         w = windows.nextWindow(w)) {
        const WindowHandle c =
            windows.findChildWindow(w, QStringLiteral("WndAte32Class"), QStringLiteral("AteWindow"));
        if (c != NoWindow)
            controls.push_back(c);
    }
    if (controls.size() != size_t(Buddies.size())) {
        state.SkipWithError("not every conversation window was found");
        return;
    }
    for (auto _ : state) {
        for (const WindowHandle c : controls)
            benchmark::DoNotOptimize(windows.text(c, windows.textLength(c) + 1));
    }
    state.counters["windows"] = double(controls.size());
}
BENCHMARK(IdlePassReference)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int result = RunBenchmarks(argc, argv);
    s_desktop.reset();
    return result;
}

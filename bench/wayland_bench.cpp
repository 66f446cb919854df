// From a message to the first samples the program hands its sink, on a
// Wayland desktop of the benchmark's own (weston's headless backend with
// Xwayland): Debian's Konversation signed in to ngircd on 127.0.0.1, first
// on Xwayland (found by its X11 window, as on an X11 desktop), then running
// natively on Wayland (no X11 window: found by its frame on the
// accessibility bus alone), in the same run (it runs once per session bus;
// on Xwayland it joins the accessibility bus reliably only when it runs
// before that bus starts). The
// program reads the Konversation source as it does on Wayland
// (X11WindowSystem with the frames) and takes its real path: the client's
// announcements on the accessibility bus start the pass (the poll at the
// default interval stays as a safety net), espeak-ng, the PulseAudio sink
// playing into a private server's null sink. A message starts when a buddy
// (one of the benchmark's bots) hands it to the IRC server; the rest of
// each utterance is skipped once its first samples are written.
//
// IdleKonversation: what the real program (bin/vocalia, default settings,
// reading Konversation) costs while nothing arrives, on a desktop of its
// own, with the same client open, in its channel, first on Xwayland, then
// natively on Wayland (found on the bus alone, the list of programs on the
// bus refreshed while reading), as a share of one core (core_pct) with its
// wake-ups a second; IdleReference: a plain Qt window on the same desktop,
// the least any Qt program costs there. Each iteration is one second of
// idle; --benchmark_min_time=20 gives the figures over twenty seconds.
#include "benchmain.h"
#include "benchprogram.h"
#include "idlemeasure.h"
#include "monitor/messagehistory.h"
#include "onsetrecorder.h"
#include "platform/audio/pulseaudiosink.h"
#include "platform/engines/espeakspeech.h"
#include "platform/x11/x11windowsystem.h"
#include "sources/sourcelist.h"
#include "support/ircserver.h"
#include "support/pulseserver.h"
#include "support/realchatclients.h"
#include "support/westonsession.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using namespace vocalia;
using namespace vocalia::test;
using Clock = std::chrono::steady_clock;

namespace {

const int Messages = BenchMessageCount(30);

// The two ways one client is found.
enum Path { BusOnly, X11Window, Paths };
const char *const PathNames[Paths] = {"bus only (native Wayland)", "X11 window (Xwayland)"};
const QString Channel = QStringLiteral("#test");
const QString Nick = QStringLiteral("carol");

struct WaylandDesktop : ProgramOnDesktop
{
    WestonSession session;
    PulseServer pulse;
    IrcServer irc;
    // The server slows down one bot saying much: they take turns.
    std::array<IrcBot, 5> bots;
    IrcBot &bot = bots[0];
    RealChatClient clients[Paths] = {RealChatClient{RealChatClient::Kind::Konversation},
                                     RealChatClient{RealChatClient::Kind::Konversation}};
    std::unique_ptr<X11WindowSystem> windows;
    std::shared_ptr<TimedSink> sink = std::make_shared<TimedSink>(
        std::make_shared<PulseAudioSink>(QStringLiteral("Vocalia"), pulse.serverString()));
    std::unique_ptr<EspeakSpeech> speech;
    QTimer skipper;
    int messageNumber = 0;
    QString failure;

    WaylandDesktop()
    {
        if (RealChatClient::missing(RealChatClient::Kind::Konversation))
            failure = QStringLiteral("konversation is not installed");
        if (failure.isEmpty())
            failure = session.start();
        if (failure.isEmpty() && !pulse.start())
            failure = pulse.errorString();
        if (failure.isEmpty())
            failure = irc.start();
        for (std::size_t i = 0; failure.isEmpty() && i < bots.size(); ++i) {
            if (!bots[i].connectAs(irc.port(), QStringLiteral("buddy%1").arg(i)) || !bots[i].join(Channel))
                failure = QStringLiteral("the buddies cannot sign in");
        }
        if (!failure.isEmpty())
            return;
        windows = std::make_unique<X11WindowSystem>(clientWindows());
        windows->findFramesToo();
        speech = std::make_unique<EspeakSpeech>(sink);
        failure = start(*windows, *speech, QStringLiteral("Konversation"));
        // Once the first samples are written the rest is skipped.
        skipper.setInterval(1);
        QObject::connect(&skipper, &QTimer::timeout, [this] {
            if (sink->firstWrite() && speech->speakingState() == SpeechControl::Speaking)
                program->skipMessage();
        });
        skipper.start();
    }

    // Starts the client the path reads, in the channel and readable; a Qt 5
    // program started after the accessibility bus sometimes misses it, and
    // is started again then. What it shows then is taken as read.
    QString startClient(Path p)
    {
        if (p == BusOnly)
            clients[p].runOnWayland();
        for (int attempt = 1; attempt <= 3; ++attempt) {
            if (!clients[p].start(Nick, irc.port(), Channel, session.environment()) ||
                !bot.waitForMember(Channel, Nick, 60000))
                return QStringLiteral("konversation (%1) never joined its channel").arg(PathNames[p]);
            session.turnAccessibilityOn();
            if (runEventsUntil([this] { return readable(); }, 20000)) {
                program->chooseSource(QStringLiteral("ClipBoard"));
                program->chooseSource(QStringLiteral("Konversation"));
                program->pollSource();
                return QString();
            }
            stopClient(p);
        }
        return QStringLiteral("konversation's (%1) conversations never appeared on the accessibility bus")
            .arg(PathNames[p]);
    }

    void stopClient(Path p)
    {
        clients[p].stop();
        runEventsUntil([this] { return !bot.waitForMember(Channel, Nick, 1000); }, 30000);
    }

    // Whether the program's watch follows the client's announcements.
    bool followed() const
    {
        const WindowHandle w = windows->findWindow(QStringLiteral("konversation"));
        return w != NoWindow && windows->announcing(w) != Announcing::No;
    }

    // The client's channel is read.
    bool readable() const
    {
        for (WindowHandle w = windows->findWindow(QStringLiteral("konversation")); w != NoWindow;
             w = windows->nextWindow(w)) {
            for (const ConversationView &view : windows->conversationViews(w)) {
                if (view.name == Channel)
                    return true;
            }
        }
        return false;
    }

    bool waitForSilence()
    {
        return runEventsUntil([this] { return speech->speakingState() != SpeechControl::Speaking; }, 20000);
    }

    // Milliseconds from the message handed to the server to its first
    // samples written; nothing (and why in failure) when it was not spoken.
    std::optional<double> measureOne(Path p)
    {
        if (!waitForSilence()) {
            failure = QStringLiteral("the program never fell silent");
            return std::nullopt;
        }
        sink->arm();
        const QString number = QStringLiteral(" %1 ").arg(++messageNumber);
        const Clock::time_point sent = Clock::now();
        bots[std::size_t(messageNumber - 1) % bots.size()].say(Channel,
                                                               QStringLiteral("note%1end").arg(number));
        if (!runEventsUntil([this] { return sink->firstWrite().has_value(); }, 20000)) {
            failure = QStringLiteral("a message to %1 was never spoken").arg(PathNames[p]);
            return std::nullopt;
        }
        const Clock::time_point written = *sink->firstWrite();
        const monitor::MessageHistory &history = program->messages().history();
        if (history.size() == 0 || !history.at(history.size() - 1).text.contains(number)) {
            failure = QStringLiteral("what was spoken was not message%1").arg(number);
            return std::nullopt;
        }
        return std::chrono::duration<double, std::milli>(written - sent).count();
    }
};

void MessageToFirstSample(benchmark::State &state)
{
    WaylandDesktop desktop;
    if (!desktop.failure.isEmpty()) {
        state.SkipWithError(qPrintable(desktop.failure));
        return;
    }
    std::vector<double> latencies[Paths];
    for (auto _ : state) {
        for (const Path p : {X11Window, BusOnly}) {
            if (const QString why = desktop.startClient(p); !why.isEmpty()) {
                state.SkipWithError(qPrintable(why));
                return;
            }
            desktop.waitForSilence();
            desktop.program->startPolling();
            // The watch follows a program it learns of every couple of
            // seconds: messages before then would wait for the poll.
            runEventsUntil([&desktop] { return desktop.followed(); }, 10000);
            for (int n = 0; n < Messages; ++n) {
                const std::optional<double> ms = desktop.measureOne(p);
                if (!ms) {
                    state.SkipWithError(qPrintable(desktop.failure));
                    return;
                }
                latencies[p].push_back(*ms);
            }
            desktop.program->stopPolling();
            desktop.stopClient(p);
        }
        state.SetIterationTime(Percentile(latencies[BusOnly], 0.5) / 1000.0);
    }
    const char *keys[Paths] = {"bus", "x11"};
    for (int p = 0; p < Paths; ++p) {
        state.counters[std::string(keys[p]) + "_p50_ms"] = Percentile(latencies[p], 0.5);
        state.counters[std::string(keys[p]) + "_p95_ms"] = Percentile(latencies[p], 0.95);
        std::fprintf(stderr, "%s, over %zu messages: p50 %.1f ms, p95 %.1f ms, max %.1f ms\n", PathNames[p],
                     latencies[p].size(), Percentile(latencies[p], 0.5), Percentile(latencies[p], 0.95),
                     Percentile(latencies[p], 1.0));
    }
    state.counters["p95_difference_ms"] =
        Percentile(latencies[BusOnly], 0.95) - Percentile(latencies[X11Window], 0.95);
}

// The idle cases share one desktop: the client runs once per session bus.
std::unique_ptr<WaylandDesktop> s_idleDesktop;
std::optional<Path> s_idleClient;

// The idle desktop with the client read through path p running (the one
// before it stopped); empty when it is, otherwise why not.
QString IdleDesktopWith(std::optional<Path> p)
{
    if (!s_idleDesktop) {
        s_idleDesktop = std::make_unique<WaylandDesktop>();
        // Nothing is spoken there: the skipper need not tick.
        s_idleDesktop->skipper.stop();
    }
    WaylandDesktop &d = *s_idleDesktop;
    if (!d.failure.isEmpty() || !p || s_idleClient == p)
        return d.failure;
    if (s_idleClient)
        d.stopClient(*s_idleClient);
    s_idleClient.reset();
    if (QString why = d.startClient(*p); !why.isEmpty())
        return why;
    s_idleClient = p;
    return QString();
}

void IdleKonversation(benchmark::State &state, Path p)
{
    if (const QString why = IdleDesktopWith(p); !why.isEmpty()) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    WaylandDesktop &d = *s_idleDesktop;
    QTemporaryDir home;
    QProcess vocalia;
    if (const QString why =
            StartVocalia(vocalia, d.session.environment(), d.pulse, home,
                         home.filePath(QStringLiteral("spoken.log")), QStringLiteral("Konversation"));
        !why.isEmpty()) {
        state.SkipWithError(qPrintable(why));
        Stop(vocalia);
        return;
    }
    Measure(state, vocalia, qPrintable(QStringLiteral("Vocalia on Konversation, %1,").arg(PathNames[p])));
    Stop(vocalia);
}

void IdleReference(benchmark::State &state)
{
    if (const QString why = IdleDesktopWith(std::nullopt); !why.isEmpty()) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    QProcess plainWindow;
    if (!StartThisProgram(plainWindow, s_idleDesktop->session.environment(),
                          {QString::fromLatin1(PlainWindowFlag)}, "shown")) {
        state.SkipWithError("the plain window was not shown");
        Stop(plainWindow);
        return;
    }
    Measure(state, plainWindow, "a plain Qt window idle");
    Stop(plainWindow);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], PlainWindowFlag) == 0)
        return RunPlainWindow(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("MessageToFirstSample/KonversationBusOnlyAgainstX11", MessageToFirstSample)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // On Xwayland first: there it joins the accessibility bus reliably only
    // when it runs before that bus starts.
    for (const Path p : {X11Window, BusOnly}) {
        benchmark::RegisterBenchmark(p == BusOnly ? "IdleKonversation/BusOnly" : "IdleKonversation/X11Window",
                                     IdleKonversation, p)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("IdleReference", IdleReference)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    const int result = RunBenchmarks(argc, argv);
    s_idleDesktop.reset();
    return result;
}

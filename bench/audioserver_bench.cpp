// From a message to its first sound at the audio server, on the chat
// clients people run: Debian's Pidgin and Konversation signed in to ngircd
// on 127.0.0.1, and the AOL imitation client, all on a desktop of their own
// (Xvfb and its accessibility bus). The program takes its real path: the
// X11 window system and its watch on the accessibility bus, espeak-ng and
// the PulseAudio sink, playing into a private PulseAudio server's null sink.
// The null sink's monitor is recorded (monitorrecorder.h): the first sound
// is the arrival here of the first fragment holding a non-zero sample.
//
// Where the message starts differs by client, and nothing is subtracted:
// - Pidgin and Konversation: the moment a buddy (a bot of the benchmark's
//   own) hands the line to the IRC server. The figure holds the server's
//   relay and the client's own work to show the line, which the program
//   cannot see before the client shows it.
// - AOL imitation client: the moment its window shows the line (the middle
//   of the command's round trip, as in desktop_bench).
//
// Each client is measured with the program's own path (the clients'
// announcements on the accessibility bus start the pass, the poll at the
// default interval stays as a safety net) and with the poll alone, in the
// same run; 50 messages each, their arrivals spread over the poll period.
// Once the first sound has come the rest of the utterance is skipped (the
// Skip command), as the next message must start in silence. Beside each
// figure stands the time to the program's first samples handed to the sink
// (sink_*): the rest is the audio path's own (PulseAudio's buffering, the
// null sink's rendering, the recording).
//
// FirstSoundAfterQuiet: the same after the program has said nothing for a
// while (VOCALIA_BENCH_QUIET_SECONDS, 5 by default; a desktop's quiet is
// minutes). The server unloads nothing, but suspends idle sinks after a
// second as a desktop's does; whether the null sink was suspended at the
// end of the quiet is reported (the recorder is away during the quiet, so
// that only the program's own stream can keep the sink awake).
#include "benchmain.h"
#include "benchprogram.h"
#include "monitor/messagehistory.h"
#include "onsetrecorder.h"
#include "platform/audio/audiosink.h"
#include "platform/audio/pulseaudiosink.h"
#include "platform/engines/espeakspeech.h"
#include "platform/x11/x11windowsystem.h"
#include "sources/sourcelist.h"
#include "support/desktopsession.h"
#include "support/ircserver.h"
#include "support/pulseserver.h"
#include "support/realchatclients.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using namespace vocalia;
using namespace vocalia::test;
using Clock = std::chrono::steady_clock;

namespace {

const QString AolClient = QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient");
const int Messages = BenchMessageCount(50);
constexpr int Bots = 5; // the server slows down one bot saying much

enum class Client { Aol, Pidgin, Konversation };

QString channelOf(Client c)
{
    return c == Client::Pidgin ? QStringLiteral("#pidgin") : QStringLiteral("#konversation");
}

void runEventsFor(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

struct AudioDesktop : ProgramOnDesktop
{
    DesktopSession session;
    PulseServer pulse;
    IrcServer irc;
    std::array<IrcBot, Bots> bots;
    ClientProcess aol;
    RealChatClient pidgin{RealChatClient::Kind::Pidgin};
    RealChatClient konversation{RealChatClient::Kind::Konversation};
    QString pidginMissing = QStringLiteral("not started");
    QString konversationMissing = QStringLiteral("not started");
    std::unique_ptr<X11WindowSystem> windows;
    std::unique_ptr<EspeakSpeech> speech;
    OnsetRecorder recorder;
    std::shared_ptr<TimedSink> sink = std::make_shared<TimedSink>(
        std::make_shared<PulseAudioSink>(QStringLiteral("Vocalia"), pulse.serverString()));
    QTimer skipper;
    bool skipPending = false;
    int messageNumber = 0;
    QString failure;

    AudioDesktop()
    {
        failure = session.start();
        if (failure.isEmpty() && !pulse.start())
            failure = pulse.errorString();
        if (failure.isEmpty() && !aol.start(AolClient, session.environment()))
            failure = QStringLiteral("the imitation client does not start");
        if (!failure.isEmpty())
            return;
        // A desktop's server suspends a sink nobody plays to.
        pactl({QStringLiteral("load-module"), QStringLiteral("module-suspend-on-idle"),
               QStringLiteral("timeout=1")});
        startChatClients();
        if (!aol.command({QStringLiteral("buddylist"), QStringLiteral("me2"), QStringLiteral("Buddies (1/1)"),
                          QStringLiteral("Bob")}) ||
            !aol.command({QStringLiteral("open"), QStringLiteral("Bob")}) ||
            !aol.command({QStringLiteral("say"), QStringLiteral("Bob"), QStringLiteral("Bob"),
                          QStringLiteral("an old line")})) {
            failure = QStringLiteral("the imitation client's window cannot be set up");
            return;
        }
        if (!recorder.start(pulse.serverString(), PulseServer::monitorSource(), failure))
            return;
        speech = std::make_unique<EspeakSpeech>(sink);
        failure = start(*windows, *speech, QStringLiteral("AOL IM"));
        if (!failure.isEmpty())
            return;
        // Once the first sound of a message has come the rest is skipped,
        // also while the program waits inside an utterance.
        skipper.setInterval(1);
        QObject::connect(&skipper, &QTimer::timeout, [this] {
            if (skipPending && recorder.onset()) {
                skipPending = false;
                program->skipMessage();
            }
        });
        skipper.start();
    }

    void pactl(const QStringList &arguments, QString *output = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(pulse.clientEnvironment());
        p.start(QStringLiteral("pactl"), arguments);
        p.waitForFinished(30000);
        if (output)
            *output = QString::fromUtf8(p.readAllStandardOutput());
    }

    // Pidgin and Konversation signed in, in their channels, their
    // conversations readable on the accessibility bus. Konversation, a Qt 5
    // program, joins that bus reliably only when it runs before it starts.
    void startChatClients()
    {
        const bool konversationWanted = !RealChatClient::missing(RealChatClient::Kind::Konversation);
        const bool pidginWanted = !RealChatClient::missing(RealChatClient::Kind::Pidgin);
        bool ircUp = irc.start().isEmpty();
        for (int i = 0; ircUp && i < Bots; ++i) {
            ircUp = bots[i].connectAs(irc.port(), QStringLiteral("buddy%1").arg(i)) &&
                    bots[i].join(channelOf(Client::Pidgin)) && bots[i].join(channelOf(Client::Konversation));
        }
        if (ircUp && konversationWanted)
            startClient(konversation, Client::Konversation);
        if (ircUp && pidginWanted)
            startClient(pidgin, Client::Pidgin);
        session.turnAccessibilityOn();
        windows = std::make_unique<X11WindowSystem>(clientWindows());
        if (!ircUp)
            return;
        if (pidginWanted && readable(pidgin, Client::Pidgin))
            pidginMissing.clear();
        // Started again when it missed the bus, as its users would.
        for (int attempt = 1; konversationWanted && attempt <= 3; ++attempt) {
            if (readable(konversation, Client::Konversation)) {
                konversationMissing.clear();
                break;
            }
            konversation.stop();
            runEventsUntil(
                [&] {
                    return !bots[0].waitForMember(channelOf(Client::Konversation),
                                                  nickOf(Client::Konversation), 1000);
                },
                30000);
            startClient(konversation, Client::Konversation);
        }
    }

    static QString nickOf(Client c)
    {
        return c == Client::Pidgin ? QStringLiteral("alice") : QStringLiteral("carol");
    }

    void startClient(RealChatClient &client, Client c)
    {
        if (!client.start(nickOf(c), irc.port(), channelOf(c), session.environment()))
            (c == Client::Pidgin ? pidginMissing : konversationMissing) =
                QStringLiteral("the client does not start");
        else
            (c == Client::Pidgin ? pidginMissing : konversationMissing) =
                QStringLiteral("the client's conversation never appeared on the accessibility bus");
    }

    // In its channel, its conversation readable on the accessibility bus.
    bool readable(const RealChatClient &client, Client c)
    {
        return client.running() && bots[0].waitForMember(channelOf(c), nickOf(c), 60000) &&
               runEventsUntil([&] { return showsConversation(client); }, 20000);
    }

    bool showsConversation(const RealChatClient &client) const
    {
        for (WindowHandle w = windows->findWindow(client.windowClass()); w != NoWindow;
             w = windows->nextWindow(w)) {
            if (!windows->conversationViews(w).isEmpty())
                return true;
        }
        return false;
    }

    QString unavailable(Client c) const
    {
        return c == Client::Pidgin         ? pidginMissing
               : c == Client::Konversation ? konversationMissing
                                           : QString();
    }

    // The client's windows read, with announcements or with the poll alone;
    // what they show now is seen as read.
    void useSource(Client c, bool announcing)
    {
        program->stopPolling();
        switched->announces = announcing;
        program->chooseSource(QStringLiteral("ClipBoard"));
        program->chooseSource(c == Client::Aol      ? QStringLiteral("AOL IM")
                              : c == Client::Pidgin ? QStringLiteral("Pidgin")
                                                    : QStringLiteral("Konversation"));
        program->pollSource();
        waitForSilence();
    }

    // Nothing being spoken and nothing heard for a while.
    bool waitForSilence()
    {
        return runEventsUntil(
            [this] {
                return speech->speakingState() != SpeechControl::Speaking &&
                       recorder.quietFor() > std::chrono::milliseconds(50);
            },
            20000);
    }

    // Has a new line shown; its text, empty when it could not be sent.
    QString send(Client c, Clock::time_point &shownAt)
    {
        const QString text = QStringLiteral("note %1 end").arg(++messageNumber);
        const Clock::time_point sent = Clock::now();
        if (c == Client::Aol) {
            if (!aol.command({QStringLiteral("say"), QStringLiteral("Bob"), QStringLiteral("Bob"), text}))
                return {};
            // The client answers once its window shows the line.
            shownAt = sent + (Clock::now() - sent) / 2;
            return text;
        }
        bots[messageNumber % Bots].say(channelOf(c), text);
        shownAt = sent;
        return text;
    }

    // Sends a message and times it; an error, when there is one, in
    // failure.
    std::optional<Timing> measureOne(Client c)
    {
        if (!waitForSilence()) {
            failure = QStringLiteral("the program never fell silent");
            return {};
        }
        recorder.arm();
        sink->arm();
        skipPending = true;
        Clock::time_point shown;
        const QString text = send(c, shown);
        if (text.isEmpty()) {
            failure = QStringLiteral("the client did not take a message");
            return {};
        }
        if (!runEventsUntil([this] { return recorder.onset().has_value(); }, 20000)) {
            failure = QStringLiteral("a message was never heard: ") + text;
            return {};
        }
        const Clock::time_point heard = *recorder.onset();
        // The sound was this message, not a late one before it.
        const QString number = QStringLiteral(" %1 ").arg(messageNumber);
        const auto lastHeard = [this] {
            const monitor::MessageHistory &history = program->messages().history();
            return history.size() > 0 ? history.at(history.size() - 1).text : QString();
        };
        if (!runEventsUntil([&] { return lastHeard().contains(number); }, 20000)) {
            failure = QStringLiteral("what was heard was not %1 but %2").arg(text, lastHeard());
            return {};
        }
        const auto ms = [shown](Clock::time_point t) {
            return std::chrono::duration<double, std::milli>(t - shown).count();
        };
        const std::optional<Clock::time_point> written = sink->firstWrite();
        if (!written) {
            failure = QStringLiteral("a sound came before the program wrote any");
            return {};
        }
        return Timing{ms(*written), ms(heard)};
    }
};

std::unique_ptr<AudioDesktop> s_desktop;

AudioDesktop *SharedDesktop(benchmark::State &state, Client c)
{
    if (!s_desktop)
        s_desktop = std::make_unique<AudioDesktop>();
    const QString why = s_desktop->failure.isEmpty() ? s_desktop->unavailable(c) : s_desktop->failure;
    if (!why.isEmpty()) {
        state.SkipWithError(qPrintable(why));
        return nullptr;
    }
    return s_desktop.get();
}

void Report(benchmark::State &state, const std::vector<double> &latencies, const std::vector<double> &toSink,
            const char *what)
{
    state.counters["sink_p50_ms"] = Percentile(toSink, 0.50);
    state.counters["sink_p95_ms"] = Percentile(toSink, 0.95);
    state.counters["p50_ms"] = Percentile(latencies, 0.50);
    state.counters["p95_ms"] = Percentile(latencies, 0.95);
    state.counters["max_ms"] = Percentile(latencies, 1.0);
    state.counters["messages"] = double(latencies.size());
    std::fprintf(
        stderr,
        "%s, over %zu messages: p50 %.1f ms, p95 %.1f ms, max %.1f ms (handed to the sink: p50 %.1f ms, "
        "p95 %.1f ms)\n",
        what, latencies.size(), Percentile(latencies, 0.5), Percentile(latencies, 0.95),
        Percentile(latencies, 1.0), Percentile(toSink, 0.5), Percentile(toSink, 0.95));
}

void MessageToFirstSound(benchmark::State &state, Client c, bool announced)
{
    AudioDesktop *d = SharedDesktop(state, c);
    if (!d)
        return;
    d->useSource(c, announced);
    const int interval = d->program->options().pollInterval;
    std::vector<double> latencies;
    std::vector<double> toSink;
    for (auto _ : state) {
        latencies.clear();
        toSink.clear();
        d->program->startPolling();
        for (int n = 0; n < Messages; ++n) {
            // Arrivals spread over the poll period, as real messages are.
            runEventsFor((n * 37) % std::max(interval, 1));
            const std::optional<Timing> timing = d->measureOne(c);
            if (!timing)
                break;
            latencies.push_back(timing->toSound);
            toSink.push_back(timing->toSink);
        }
        d->program->stopPolling();
        if (latencies.size() != static_cast<std::size_t>(Messages)) {
            state.SkipWithError(qPrintable(d->failure));
            d->failure.clear();
            return;
        }
        state.SetIterationTime(Percentile(latencies, 0.5) / 1000.0);
    }
    state.counters["poll_ms"] = interval;
    Report(state, latencies, toSink, announced ? "first sound, announced" : "first sound, poll only");
}

void FirstSoundAfterQuiet(benchmark::State &state);

void Register()
{
    const std::pair<const char *, Client> clients[] = {
        {"Aol", Client::Aol}, {"Pidgin", Client::Pidgin}, {"Konversation", Client::Konversation}};
    for (const auto &[name, client] : clients) {
        for (const bool announced : {true, false}) {
            benchmark::RegisterBenchmark(
                (std::string("MessageToFirstSound/") + name + (announced ? "/Announced" : "/PollOnly"))
                    .c_str(),
                [client, announced](benchmark::State &s) { MessageToFirstSound(s, client, announced); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("FirstSoundAfterQuiet", FirstSoundAfterQuiet)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void FirstSoundAfterQuiet(benchmark::State &state)
{
    AudioDesktop *d = SharedDesktop(state, Client::Aol);
    if (!d)
        return;
    const int quietSeconds = qEnvironmentVariableIsSet("VOCALIA_BENCH_QUIET_SECONDS")
                                 ? qEnvironmentVariableIntValue("VOCALIA_BENCH_QUIET_SECONDS")
                                 : 5;
    d->useSource(Client::Aol, true);
    d->program->startPolling();
    std::optional<Timing> latency;
    bool suspended = false;
    for (auto _ : state) {
        // One message heard first: the stream is as it is after speaking.
        if (!d->measureOne(Client::Aol) || !d->waitForSilence())
            break;
        d->recorder.stop();
        runEventsFor(quietSeconds * 1000);
        QString sinks;
        d->pactl({QStringLiteral("list"), QStringLiteral("sinks"), QStringLiteral("short")}, &sinks);
        suspended = sinks.contains(QStringLiteral("SUSPENDED"));
        if (!d->recorder.start(d->pulse.serverString(), PulseServer::monitorSource(), d->failure))
            break;
        latency = d->measureOne(Client::Aol);
        if (!latency)
            break;
        state.SetIterationTime(latency->toSound / 1000.0);
    }
    d->program->stopPolling();
    if (!latency) {
        state.SkipWithError(qPrintable(d->failure));
        d->failure.clear();
        return;
    }
    state.counters["quiet_s"] = quietSeconds;
    state.counters["first_sound_ms"] = latency->toSound;
    state.counters["sink_ms"] = latency->toSink;
    state.counters["sink_suspended"] = suspended ? 1 : 0;
    std::fprintf(stderr,
                 "first sound after %d s of quiet: %.1f ms (handed to the sink: %.1f ms; the sink was %s)\n",
                 quietSeconds, latency->toSound, latency->toSink, suspended ? "suspended" : "awake");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Register();
    const int result = RunBenchmarks(argc, argv);
    s_desktop.reset();
    return result;
}

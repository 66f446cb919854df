// A text handed to the running program over the session bus (Speak, as
// "vocalia --say" and the desktop's shortcuts send it) to its first sound at
// the audio server, against references in the same run: the same text given
// to the program's commands in process (no bus), and handed to the message
// pipeline directly. The program takes its real speech path: espeak-ng and
// the PulseAudio sink, playing into a private PulseAudio server's null sink
// whose monitor is recorded (onsetrecorder.h); the bus is a private session
// bus (DesktopSession). Once the first sound of a text has come the rest is
// skipped, so that the next starts in silence. Beside each figure stands the
// time to the program's first samples handed to the sink (sink_*). 50 texts
// each (VOCALIA_BENCH_MESSAGES).
#include "benchmain.h"
#include "benchprogram.h"
#include "monitor/messagehistory.h"
#include "monitor/messagepipeline.h"
#include "onsetrecorder.h"
#include "platform/audio/pulseaudiosink.h"
#include "platform/dbus/dbusprograminstance.h"
#include "platform/dbus/dbusremotecontrol.h"
#include "platform/engines/espeakspeech.h"
#include "shell/remotecontrol.h"
#include "support/desktopsession.h"
#include "support/pulseserver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

using namespace vocalia;
using namespace vocalia::test;
using Clock = std::chrono::steady_clock;

namespace {

const int Messages = BenchMessageCount(50);

enum class Way { OverBus, InProcess, Pipeline };

struct BusDesktop : ProgramOnDesktop
{
    DesktopSession session;
    PulseServer pulse;
    MemoryDesktop windows;
    OnsetRecorder recorder;
    std::shared_ptr<TimedSink> sink = std::make_shared<TimedSink>(
        std::make_shared<PulseAudioSink>(QStringLiteral("Vocalia"), pulse.serverString()));
    std::unique_ptr<EspeakSpeech> speech;
    std::unique_ptr<DbusProgramInstance> instance;
    std::unique_ptr<RemoteControl> remote;
    std::unique_ptr<QDBusConnection> caller;
    QTimer skipper;
    bool skipPending = false;
    int textNumber = 0;
    QString failure;

    BusDesktop()
    {
        failure = session.start();
        if (failure.isEmpty() && !pulse.start())
            failure = pulse.errorString();
        if (!failure.isEmpty() ||
            !recorder.start(pulse.serverString(), PulseServer::monitorSource(), failure))
            return;
        speech = std::make_unique<EspeakSpeech>(sink);
        failure = start(windows, *speech, QStringLiteral("ClipBoard"));
        if (!failure.isEmpty())
            return;
        // The session points this process at its bus.
        instance = std::make_unique<DbusProgramInstance>(QDBusConnection::sessionBus(), nullptr);
        if (instance->claim().outcome != ProgramInstance::Outcome::Sole) {
            failure = QStringLiteral("the program's name on the bus is taken");
            return;
        }
        remote = std::make_unique<RemoteControl>(*program);
        instance->offerCommands(*remote);
        caller = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(session.busAddress(), QStringLiteral("caller")));
        if (!caller->isConnected()) {
            failure = QStringLiteral("the caller cannot reach the bus");
            return;
        }
        skipper.setInterval(1);
        QObject::connect(&skipper, &QTimer::timeout, [this] {
            if (skipPending && recorder.onset()) {
                skipPending = false;
                program->skipMessage();
            }
        });
        skipper.start();
    }

    bool waitForSilence()
    {
        return runEventsUntil(
            [this] {
                return speech->speakingState() != SpeechControl::Speaking &&
                       recorder.quietFor() > std::chrono::milliseconds(50);
            },
            20000);
    }

    void hand(Way way, const QString &text)
    {
        switch (way) {
        case Way::OverBus: {
            QDBusMessage speak = QDBusMessage::createMethodCall(
                QString::fromUtf16(programbus::ServiceName), QString::fromUtf16(programbus::ObjectPath),
                QString::fromUtf16(programbus::ControlInterface), QStringLiteral("Speak"));
            speak << text;
            caller->asyncCall(speak);
            break;
        }
        case Way::InProcess:
            remote->speak(text);
            break;
        case Way::Pipeline: {
            monitor::Message message;
            message.source = QString::fromUtf16(RemoteControl::SourceName);
            message.text = text;
            message.form = monitor::MessageForm::Plain;
            message.programVoice = true;
            program->pipeline().take({message});
            break;
        }
        }
    }

    std::optional<Timing> measureOne(Way way)
    {
        if (!waitForSilence()) {
            failure = QStringLiteral("the program never fell silent");
            return {};
        }
        recorder.arm();
        sink->arm();
        skipPending = true;
        const QString number = QStringLiteral(" %1 ").arg(++textNumber);
        const QString text = QStringLiteral("note") + number + QStringLiteral("end");
        const Clock::time_point handed = Clock::now();
        hand(way, text);
        if (!runEventsUntil([this] { return recorder.onset().has_value(); }, 20000)) {
            failure = QStringLiteral("a text was never heard: ") + text;
            return {};
        }
        const Clock::time_point heard = *recorder.onset();
        const monitor::MessageHistory &history = program->messages().history();
        if (history.size() == 0 || !history.at(history.size() - 1).text.contains(number)) {
            failure = QStringLiteral("what was heard was not ") + text;
            return {};
        }
        const std::optional<Clock::time_point> written = sink->firstWrite();
        if (!written) {
            failure = QStringLiteral("a sound came before the program wrote any");
            return {};
        }
        const auto ms = [handed](Clock::time_point t) {
            return std::chrono::duration<double, std::milli>(t - handed).count();
        };
        return Timing{ms(*written), ms(heard)};
    }
};

std::unique_ptr<BusDesktop> s_desktop;

void TextToFirstSound(benchmark::State &state, Way way, const char *what)
{
    if (!s_desktop)
        s_desktop = std::make_unique<BusDesktop>();
    BusDesktop &d = *s_desktop;
    if (!d.failure.isEmpty()) {
        state.SkipWithError(qPrintable(d.failure));
        return;
    }
    std::vector<double> latencies;
    std::vector<double> toSink;
    for (auto _ : state) {
        latencies.clear();
        toSink.clear();
        for (int n = 0; n < Messages; ++n) {
            const std::optional<Timing> timing = d.measureOne(way);
            if (!timing) {
                state.SkipWithError(qPrintable(d.failure));
                return;
            }
            latencies.push_back(timing->toSound);
            toSink.push_back(timing->toSink);
        }
        state.SetIterationTime(Percentile(latencies, 0.5) / 1000.0);
    }
    state.counters["sink_p95_ms"] = Percentile(toSink, 0.95);
    state.counters["p50_ms"] = Percentile(latencies, 0.50);
    state.counters["p95_ms"] = Percentile(latencies, 0.95);
    state.counters["max_ms"] = Percentile(latencies, 1.0);
    std::fprintf(
        stderr,
        "%s, over %zu texts: p50 %.1f ms, p95 %.1f ms, max %.1f ms (handed to the sink: p95 %.1f ms)\n", what,
        latencies.size(), Percentile(latencies, 0.5), Percentile(latencies, 0.95), Percentile(latencies, 1.0),
        Percentile(toSink, 0.95));
}

void Register()
{
    const std::tuple<const char *, Way, const char *> ways[] = {
        {"SpeakToFirstSound/OverBus", Way::OverBus, "Speak over the session bus"},
        {"SpeakToFirstSound/InProcess", Way::InProcess, "the same command in process"},
        {"SpeakToFirstSound/Pipeline", Way::Pipeline, "the same text handed to the pipeline"},
    };
    for (const auto &[name, way, what] : ways) {
        benchmark::RegisterBenchmark(name,
                                     [way, what](benchmark::State &s) { TextToFirstSound(s, way, what); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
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

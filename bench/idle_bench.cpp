// What Vocalia costs while nothing happens: the real program (bin/vocalia)
// on a desktop of its own (Xvfb, a session bus, a PulseAudio null sink) with
// the default settings, started and past its greeting. The figure is the CPU
// time its process uses per second of wall time, as a share of one core
// (core_pct; the goal is under 0.5), with its wake-ups per second.
//
// Idle: the clipboard, the default source, stays as the program left it at
// start: empty.
// IdleAfterACopy: another program (xclip) has copied a text, which Vocalia
// has spoken, and keeps it on the clipboard: the usual state of a desktop.
// IdleOnAChatSource: a second Vocalia reading Pidgin (none running), so that
// it listens to the programs' announcements on the accessibility bus.
// IdleWhileAnotherProgramChanges: the same while another program (the GTK
// imitation client) changes its widgets without pause: announcements of
// windows Vocalia does not read must cost next to nothing.
// IdleReference: a plain Qt window on the same desktop doing nothing (this
// program started again with --plain-window), the least any Qt program costs.
//
// Each iteration is one second of idle, after two seconds of warm-up that
// let the last of the start-up pass; --benchmark_min_time=60 gives the
// figure over a minute.
#include "benchmain.h"
#include "support/desktopsession.h"
#include "support/pulseserver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

#include <csignal>
#include <sys/types.h>

using namespace vocalia;
using vocalia::test::ClientProcess;
using vocalia::test::DesktopSession;
using Clock = std::chrono::steady_clock;

namespace {

constexpr char PlainWindowFlag[] = "--plain-window";
const QString CopiedText = QStringLiteral("copied by another program");

struct Usage
{
    double cpuSeconds = 0;
    long long switches = 0;
};

// Everything a process and the processes it started (Vocalia's
// accessibility helper) have used so far, over all their threads: CPU time
// from their CPU clocks, and how often their threads gave up the processor.
std::optional<Usage> UsageOf(qint64 pid)
{
    clockid_t clock;
    timespec now;
    if (clock_getcpuclockid(static_cast<pid_t>(pid), &clock) != 0 || clock_gettime(clock, &now) != 0)
        return std::nullopt;
    Usage usage;
    usage.cpuSeconds = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + QLatin1Char('/') + task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                usage.switches +=
                    line.mid(int(std::strlen("voluntary_ctxt_switches:"))).trimmed().toLongLong();
        }
        QFile children(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().split(' ')) {
            if (const auto used =
                    child.trimmed().isEmpty() ? std::nullopt : UsageOf(child.trimmed().toLongLong())) {
                usage.cpuSeconds += used->cpuSeconds;
                usage.switches += used->switches;
            }
        }
    }
    return usage;
}

// Share of one core and wake-ups per second over a stretch of idle.
struct IdleFigures
{
    double corePercent = 0;
    double wakeupsPerSecond = 0;
};

std::optional<IdleFigures> MeasureIdle(qint64 pid, std::chrono::milliseconds span)
{
    const auto before = UsageOf(pid);
    const Clock::time_point start = Clock::now();
    QThread::msleep(static_cast<unsigned long>(span.count()));
    const auto after = UsageOf(pid);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!before || !after)
        return std::nullopt;
    return IdleFigures{100.0 * (after->cpuSeconds - before->cpuSeconds) / seconds,
                       double(after->switches - before->switches) / seconds};
}

// A text being spoken keeps the program busy: it is given until a quarter
// second passes with it under 1 % of a core, or fifteen seconds at most.
// False when it has ended.
bool Settle(qint64 pid)
{
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        const auto idle = MeasureIdle(pid, std::chrono::milliseconds(250));
        if (!idle)
            return false;
        if (idle->corePercent < 1.0)
            break;
    }
    return true;
}

QString ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool WaitForFileText(const QString &path, const QString &text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!ReadFile(path).contains(text, Qt::CaseInsensitive)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

void Stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// The desktop with Vocalia and the plain window on it, both started once.
struct IdleDesktop
{
    DesktopSession session;
    PulseServer pulse;
    QTemporaryDir home;
    QString transcript;
    QProcess vocalia;
    QTemporaryDir readingHome;
    QString readingTranscript;
    QProcess readingVocalia;
    ClientProcess churner;
    QProcess plainWindow;
    QProcess copier;
    QString failure;

    IdleDesktop()
    {
        if (DesktopSession::missingTools()) {
            failure = QStringLiteral("needs Xvfb and dbus-run-session");
            return;
        }
        failure = session.start();
        if (failure.isEmpty() && !pulse.start())
            failure = QStringLiteral("no PulseAudio server: ") + pulse.errorString();
        if (failure.isEmpty())
            failure = startVocalia();
        if (failure.isEmpty())
            failure = startPlainWindow();
    }

    ~IdleDesktop()
    {
        Stop(vocalia);
        Stop(readingVocalia);
        churner.stop();
        Stop(plainWindow);
        Stop(copier);
    }

    QString startVocalia()
    {
        transcript = home.filePath(QStringLiteral("spoken.log"));
        return startVocaliaIn(vocalia, home, transcript, {});
    }
    // The second Vocalia, reading a chat client's windows.
    QString startReadingVocalia()
    {
        if (readingVocalia.state() != QProcess::NotRunning)
            return QString();
        readingTranscript = readingHome.filePath(QStringLiteral("spoken.log"));
        const QString failure =
            startVocaliaIn(readingVocalia, readingHome, readingTranscript, QStringLiteral("Pidgin"));
        if (!failure.isEmpty())
            return failure;
        return WaitForFileText(readingTranscript, QStringLiteral("NOTE: Vocalia is running."), 60000)
                   ? QString()
                   : QStringLiteral("the reading Vocalia did not start: ") + ReadFile(readingTranscript);
    }
    // Another program changing its widgets without pause.
    QString startChurning()
    {
#ifndef VOCALIA_GTK_CLIENT
        return QStringLiteral("built without the GTK client");
#else
        if (churner.pid() > 0)
            return QString();
        if (!churner.start(QStringLiteral(VOCALIA_GTK_CLIENT), session.environment()) ||
            !churner.command({QStringLiteral("open"), QStringLiteral("Busy")}) ||
            !churner.command({QStringLiteral("churn"), QStringLiteral("Busy"), QStringLiteral("100000000")}))
            return QStringLiteral("the GTK client does not start changing");
        return QString();
#endif
    }
    QString startVocaliaIn(QProcess &process, const QTemporaryDir &dir, const QString &log,
                           const QString &source)
    {
        // Default settings, except that the quick help has been seen: on a
        // first start it would stay on the screen for a while.
        QSettings ini(dir.filePath(QStringLiteral("config/Vocalia!/Vocalia!.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Settings/QHShow"), QStringLiteral("1"));
        if (!source.isEmpty())
            ini.setValue(QStringLiteral("Settings/TB"), source);
        ini.sync();
        QProcessEnvironment env = session.environment();
        env.insert(QStringLiteral("PULSE_SERVER"), QString::fromLocal8Bit(pulse.serverString()));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("VOCALIA_TRANSCRIPT"), log);
        env.insert(QStringLiteral("VOCALIA_HEADLESS"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(VOCALIA_BIN_DIR "/vocalia"), {});
        if (!process.waitForStarted())
            return QStringLiteral("vocalia does not start");
        if (!WaitForFileText(log, QStringLiteral("NOTE: Vocalia is running."), 60000))
            return QStringLiteral("vocalia did not finish starting: ") + ReadFile(log);
        return QString();
    }
    QString startPlainWindow()
    {
        plainWindow.setProcessEnvironment(session.environment());
        plainWindow.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        plainWindow.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(PlainWindowFlag)});
        if (!plainWindow.waitForStarted())
            return QStringLiteral("the plain window does not start");
        const QDeadlineTimer deadline(30000);
        while (!plainWindow.canReadLine() && !deadline.hasExpired())
            plainWindow.waitForReadyRead(100);
        if (plainWindow.readLine().trimmed() != "shown")
            return QStringLiteral("the plain window was not shown");
        return QString();
    }

    // Another program copies a text and keeps it; Vocalia speaks it.
    QString copy()
    {
        if (copier.state() != QProcess::NotRunning)
            return QString();
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            return QStringLiteral("needs xclip");
        copier.setProcessEnvironment(session.environment());
        copier.setStandardOutputFile(QProcess::nullDevice());
        copier.setStandardErrorFile(QProcess::nullDevice());
        copier.start(QStringLiteral("xclip"),
                     {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-quiet")});
        if (!copier.waitForStarted())
            return QStringLiteral("xclip does not start");
        // Nothing runs this program's event loop: the text is pushed out here.
        copier.write(CopiedText.toUtf8());
        copier.waitForBytesWritten(5000);
        copier.closeWriteChannel();
        if (!WaitForFileText(transcript, QStringLiteral("SPEAK: ") + CopiedText, 30000))
            return QStringLiteral("the copied text was not spoken: ") + ReadFile(transcript);
        return QString();
    }

    // The copying program quits; the clipboard is empty again.
    void uncopy()
    {
        Stop(copier);
    }
};

std::unique_ptr<IdleDesktop> s_desktop;

IdleDesktop *SharedDesktop(benchmark::State &state)
{
    if (!s_desktop)
        s_desktop = std::make_unique<IdleDesktop>();
    if (!s_desktop->failure.isEmpty()) {
        state.SkipWithError(qPrintable(s_desktop->failure));
        return nullptr;
    }
    return s_desktop.get();
}

void Measure(benchmark::State &state, QProcess &process, const char *what)
{
    const qint64 pid = process.processId();
    if (!Settle(pid) || !MeasureIdle(pid, std::chrono::seconds(2))) {
        state.SkipWithError("the program ended");
        return;
    }
    double percent = 0;
    double wakeups = 0;
    int seconds = 0;
    for (auto _ : state) {
        const auto idle = MeasureIdle(pid, std::chrono::seconds(1));
        if (!idle || process.state() != QProcess::Running) {
            state.SkipWithError("the program ended");
            return;
        }
        percent += idle->corePercent;
        wakeups += idle->wakeupsPerSecond;
        ++seconds;
    }
    state.counters["core_pct"] = percent / seconds;
    state.counters["wakeups_per_s"] = wakeups / seconds;
    std::fprintf(stderr, "%s: %.3f %% of a core, %.1f wake-ups a second, over %d s\n", what,
                 percent / seconds, wakeups / seconds, seconds);
}

void Idle(benchmark::State &state)
{
    IdleDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    d->uncopy();
    Measure(state, d->vocalia, "Vocalia idle");
}
BENCHMARK(Idle)->UseRealTime()->Unit(benchmark::kMillisecond);

void IdleAfterACopy(benchmark::State &state)
{
    IdleDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    const QString failure = d->copy();
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    Measure(state, d->vocalia, "Vocalia idle after a copy");
}
BENCHMARK(IdleAfterACopy)->UseRealTime()->Unit(benchmark::kMillisecond);

void IdleOnAChatSource(benchmark::State &state)
{
    IdleDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    const QString failure = d->startReadingVocalia();
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    Measure(state, d->readingVocalia, "Vocalia idle on a chat source");
}
BENCHMARK(IdleOnAChatSource)->UseRealTime()->Unit(benchmark::kMillisecond);

void IdleWhileAnotherProgramChanges(benchmark::State &state)
{
    IdleDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    QString failure = d->startReadingVocalia();
    if (failure.isEmpty())
        failure = d->startChurning();
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    Measure(state, d->readingVocalia, "Vocalia on a chat source while another program changes");
}
BENCHMARK(IdleWhileAnotherProgramChanges)->UseRealTime()->Unit(benchmark::kMillisecond);

void IdleReference(benchmark::State &state)
{
    IdleDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    Measure(state, d->plainWindow, "a plain Qt window idle");
}
BENCHMARK(IdleReference)->UseRealTime()->Unit(benchmark::kMillisecond);

// The reference program: an empty window and Qt's event loop.
int RunPlainWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(480, 320);
    window.show();
    QTimer::singleShot(0, &window, [] {
        std::printf("shown\n");
        std::fflush(stdout);
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], PlainWindowFlag) == 0)
        return RunPlainWindow(argc, argv);
    QCoreApplication app(argc, argv);
    const int result = test::RunBenchmarks(argc, argv);
    s_desktop.reset();
    return result;
}

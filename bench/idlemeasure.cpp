#include "idlemeasure.h"

#include "support/pulseserver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/types.h>

namespace vocalia::test {

using Clock = std::chrono::steady_clock;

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

QString StartVocalia(QProcess &process, const QProcessEnvironment &session, const PulseServer &pulse,
                     const QTemporaryDir &dir, const QString &log, const QString &source)
{
    // Default settings, except that the quick help has been seen: on a
    // first start it would stay on the screen for a while.
    QSettings ini(dir.filePath(QStringLiteral("config/Vocalia!/Vocalia!.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Settings/QHShow"), QStringLiteral("1"));
    if (!source.isEmpty())
        ini.setValue(QStringLiteral("Settings/TB"), source);
    ini.sync();
    QProcessEnvironment env = session;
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

bool StartThisProgram(QProcess &process, const QProcessEnvironment &session, const QStringList &arguments,
                      const QByteArray &ready)
{
    process.setProcessEnvironment(session);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForStarted())
        return false;
    const QDeadlineTimer deadline(60000);
    while (!process.canReadLine() && !deadline.hasExpired() && process.state() == QProcess::Running)
        process.waitForReadyRead(100);
    return process.readLine().trimmed() == ready;
}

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

} // namespace vocalia::test

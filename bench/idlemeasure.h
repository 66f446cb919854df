#pragma once

// What the idle benchmarks share: a process's CPU time with its children's
// (Vocalia's accessibility helper), measured over stretches of idle, and
// the real program started on a desktop of its own.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

namespace vocalia {
class PulseServer;
}

namespace vocalia::test {

struct Usage
{
    double cpuSeconds = 0;
    long long switches = 0;
};

// Everything a process and the processes it started (Vocalia's
// accessibility helper) have used so far, over all their threads: CPU time
// from their CPU clocks, and how often their threads gave up the processor.
std::optional<Usage> UsageOf(qint64 pid);

// Share of one core and wake-ups per second over a stretch of idle.
struct IdleFigures
{
    double corePercent = 0;
    double wakeupsPerSecond = 0;
};

std::optional<IdleFigures> MeasureIdle(qint64 pid, std::chrono::milliseconds span);

// A text being spoken keeps the program busy: it is given until a quarter
// second passes with it under 1 % of a core, or fifteen seconds at most.
// False when it has ended.
bool Settle(qint64 pid);

QString ReadFile(const QString &path);
bool WaitForFileText(const QString &path, const QString &text, int timeoutMs);
// Interrupts the process as Ctrl+C does, then ends it for good.
void Stop(QProcess &process);

// The real program (bin/vocalia) in a home folder of its own with default
// settings (the quick help seen), reading source when one is given, its
// spoken-text log in log; empty when it is up, otherwise why not.
QString StartVocalia(QProcess &process, const QProcessEnvironment &session, const PulseServer &pulse,
                     const QTemporaryDir &dir, const QString &log, const QString &source);

// One second of idle per iteration, after the process has settled: its
// share of a core (core_pct) and wake-ups a second, also printed with what.
void Measure(benchmark::State &state, QProcess &process, const char *what);

// This benchmark program started again with arguments in session; false
// when it does not say ready on its standard output within a minute.
bool StartThisProgram(QProcess &process, const QProcessEnvironment &session, const QStringList &arguments,
                      const QByteArray &ready);

// The flag that has the benchmark run as the reference program instead:
// an empty window and Qt's event loop, the least any Qt program costs.
inline constexpr char PlainWindowFlag[] = "--plain-window";
// Shows the empty window, says "shown", runs until ended; what main returns.
int RunPlainWindow(int argc, char **argv);

} // namespace vocalia::test

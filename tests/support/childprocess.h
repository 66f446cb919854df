#pragma once

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

namespace vocalia::test {

// Has a server the test starts end when the test dies (a crash, a
// sanitizer's abort) instead of living on: a server left running keeps the
// test's output open, and ctest then waits on it past any time limit.
// Call before start().
inline void endWithThisProcess(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Ends a program a test started: asked to end first, killed when it has not
// within graceMs. Nothing for one that is not running.
inline void endChildProcess(QProcess &process, int graceMs = 5000)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace vocalia::test

#pragma once

#include <QProcess>

namespace vocalia::test {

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

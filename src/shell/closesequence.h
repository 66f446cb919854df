#pragma once

#include <QString>

#include <functional>

namespace vocalia {

class CloseView;
class Program;
class StartUpSequence;

// Closing the main window, in order: speech stops (which ends whatever waits
// on the speech queue), the timers stop, the other windows close, and the
// placement, the proxy and the text window mark are written back, each only
// if start-up had loaded it, so that a close during start-up never writes
// placeholders over stored values. The close is never cancelled and runs
// once.
class CloseSequence
{
public:
    CloseSequence(Program &program, const StartUpSequence &startUp);

    void run(CloseView &view);
    // The sequence has run (it may run while start-up is still going).
    bool hasRun() const { return m_hasRun; }

    // Lets tests watch the steps.
    void setStepObserver(std::function<void(const QString &step)> observer)
    {
        m_stepObserver = std::move(observer);
    }

private:
    void writeBack(CloseView &view);
    void step(const QString &name) const;

    Program &m_program;
    const StartUpSequence &m_startUp;
    std::function<void(const QString &step)> m_stepObserver;
    bool m_hasRun = false;
};

} // namespace vocalia

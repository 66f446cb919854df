#pragma once

#include <QElapsedTimer>

#include <chrono>

namespace vocalia::text {

// Decides when a long text loop lets pending events run. Letting them run
// after every step keeps the window live but costs more than the work on a
// large text, so by default it happens once per interval of work. An
// interval of zero means after every step.
class YieldClock
{
public:
    static constexpr std::chrono::milliseconds DefaultInterval{10};

    explicit YieldClock(std::chrono::nanoseconds interval = DefaultInterval) : m_interval(interval)
    {
        m_timer.start();
    }

    // True when a step has just ended and it is time to yield; restarts the
    // interval when it answers true.
    bool stepDone()
    {
        if (m_interval.count() <= 0)
            return true;
        if (m_timer.nsecsElapsed() < m_interval.count())
            return false;
        m_timer.restart();
        return true;
    }

private:
    std::chrono::nanoseconds m_interval;
    QElapsedTimer m_timer;
};

} // namespace vocalia::text

#include "platform/accessibility/unansweringprograms.h"

#include <algorithm>
#include <utility>

namespace vocalia {

UnansweringPrograms::UnansweringPrograms(std::chrono::milliseconds timeout, std::chrono::seconds longestQuiet,
                                         Clock clock)
    : m_timeout(timeout), m_longestQuiet(longestQuiet), m_clock(std::move(clock))
{
}

bool UnansweringPrograms::answering(std::uint32_t pid)
{
    const auto it = m_records.find(pid);
    return it == m_records.end() || m_clock() >= it->second.askAgain;
}

UnansweringPrograms::Failure UnansweringPrograms::failed(std::uint32_t pid, std::chrono::milliseconds took)
{
    // A quick failure is an answer (an object gone, say); one that took
    // nearly the whole time-out is not. Process 0 is the registry itself,
    // which every lookup needs.
    if (pid == 0 || took < m_timeout * 8 / 10)
        return Failure::Answer;
    const auto now = m_clock();
    Record &record = m_records[pid];
    if (record.runOuts > 0 && now - record.lastRunOut >= RunOutsForgotten)
        record.runOuts = 0;
    ++record.runOuts;
    record.lastRunOut = now;
    if (record.runOuts == 1) {
        record.askAgain = now + FirstHold;
        return Failure::Held;
    }
    const int doublings = std::min(record.runOuts - 2, 16);
    const auto quiet = std::min<std::chrono::milliseconds>(FirstQuiet * (1 << doublings), m_longestQuiet);
    record.askAgain = now + quiet;
    return Failure::NotAnswering;
}

bool UnansweringPrograms::answered(std::uint32_t pid)
{
    const auto it = m_records.find(pid);
    if (it == m_records.end())
        return false;
    const bool wasNotAnswering = it->second.runOuts >= 2;
    m_records.erase(it);
    return wasNotAnswering;
}

void UnansweringPrograms::heardFrom(std::uint32_t pid)
{
    if (const auto it = m_records.find(pid); it != m_records.end())
        it->second.askAgain = {};
}

} // namespace vocalia

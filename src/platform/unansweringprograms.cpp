#include "platform/unansweringprograms.h"

#include <utility>

namespace vocalia {

UnansweringPrograms::UnansweringPrograms(std::chrono::milliseconds timeout, std::chrono::seconds quiet,
                                         Clock clock)
    : m_timeout(timeout), m_quiet(quiet), m_clock(std::move(clock))
{
}

bool UnansweringPrograms::answering(std::uint32_t pid)
{
    const auto it = m_quietUntil.find(pid);
    if (it == m_quietUntil.end())
        return true;
    if (m_clock() < it->second)
        return false;
    m_quietUntil.erase(it);
    return true;
}

bool UnansweringPrograms::failed(std::uint32_t pid, std::chrono::milliseconds took)
{
    // A quick failure is an answer (an object gone, say); one that took
    // nearly the whole time-out is not. Process 0 is the registry itself,
    // which every lookup needs.
    if (pid == 0 || took < m_timeout * 8 / 10)
        return false;
    m_quietUntil[pid] = m_clock() + m_quiet;
    return true;
}

} // namespace vocalia

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

namespace vocalia {

// Programs on the accessibility bus that let a call run out, by process id.
// Each is left alone for a while and then asked again, so that a hung
// program costs one time-out now and then, not one per call.
class UnansweringPrograms
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // timeout: how long a call may take; quiet: how long a program that let
    // one run out is left alone.
    UnansweringPrograms(std::chrono::milliseconds timeout, std::chrono::seconds quiet,
                        Clock clock = std::chrono::steady_clock::now);

    // Whether pid may be asked now.
    bool answering(std::uint32_t pid);
    // A call to pid failed after took; true when that counts as not
    // answering and pid is left alone from now on.
    bool failed(std::uint32_t pid, std::chrono::milliseconds took);
    // pid was heard from (it announced something of its own): it is asked
    // again at once.
    void heardFrom(std::uint32_t pid) { m_quietUntil.erase(pid); }

private:
    std::chrono::milliseconds m_timeout;
    std::chrono::seconds m_quiet;
    Clock m_clock;
    // Until when each program is left alone.
    std::map<std::uint32_t, std::chrono::steady_clock::time_point> m_quietUntil;
};

} // namespace vocalia

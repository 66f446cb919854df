#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

namespace vocalia {

// Programs on the accessibility bus that let calls run out, by process id.
//
// A slow program is not a hung one. One call that runs out only holds the
// program back for a moment, long enough that the read in progress does not
// wait on it a second time. Only when calls keep running out, with no answer
// in between, is it taken for not answering: it is then left alone for a
// while that doubles each time (1 s, 2 s, 4 s ...) up to the longest quiet,
// so that a hung client costs one time-out now and then, not one per call.
class UnansweringPrograms
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // How a failed call counts.
    enum class Failure {
        Answer,       // it failed at once: the program answered (an object gone, say)
        Held,         // it ran out once: the program is held back for a moment
        NotAnswering, // calls keep running out: the program is left alone for a while
    };

    // The hold after a single run-out, and the first while left alone.
    static constexpr std::chrono::milliseconds FirstHold{500};
    static constexpr std::chrono::milliseconds FirstQuiet{1000};
    // A run-out this long after the one before starts afresh, answer or not
    // (not every call that succeeds reached the program: some are answered
    // from what the accessibility library keeps).
    static constexpr std::chrono::seconds RunOutsForgotten{30};

    // timeout: how long a call may take; longestQuiet: the most a program
    // that does not answer is left alone at a time.
    UnansweringPrograms(std::chrono::milliseconds timeout, std::chrono::seconds longestQuiet,
                        Clock clock = std::chrono::steady_clock::now);

    // Whether pid may be asked now.
    bool answering(std::uint32_t pid);
    // A call to pid failed after took.
    Failure failed(std::uint32_t pid, std::chrono::milliseconds took);
    // A call to pid was answered. True when pid had been taken for not
    // answering (worth saying that it answers again).
    bool answered(std::uint32_t pid);
    // pid was heard from (it announced something of its own): it is asked
    // again at once.
    void heardFrom(std::uint32_t pid);

private:
    struct Record
    {
        int runOuts = 0; // in a row, with no answer between them
        std::chrono::steady_clock::time_point lastRunOut;
        std::chrono::steady_clock::time_point askAgain;
    };

    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_longestQuiet;
    Clock m_clock;
    std::map<std::uint32_t, Record> m_records;
};

} // namespace vocalia

#pragma once

#include "support/memorysink.h"

#include <chrono>
#include <mutex>

namespace vocalia {

// A memory sink that takes audio no faster than it would play, like a sound
// card with a short buffer, and remembers when it last received samples.
class PacedSink : public MemorySink
{
public:
    using Clock = std::chrono::steady_clock;

    explicit PacedSink(std::chrono::milliseconds buffer = std::chrono::milliseconds(40));

    bool open(int sampleRate) override;
    bool write(const int16_t *samples, size_t count) override;
    bool drain() override;
    void flush() override;

    // Clock::time_point{} when nothing was written yet.
    Clock::time_point lastWrite() const;

private:
    Clock::time_point playedOutAt() const;

    const std::chrono::milliseconds m_buffer;
    mutable std::mutex m_pacing;
    int m_rate = 0;
    Clock::time_point m_start;
    size_t m_queued = 0;
    Clock::time_point m_lastWrite;
};

} // namespace vocalia

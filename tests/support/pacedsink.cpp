#include "support/pacedsink.h"

#include <thread>

namespace vocalia {

PacedSink::PacedSink(std::chrono::milliseconds buffer) : m_buffer(buffer) {}

bool PacedSink::open(int sampleRate)
{
    {
        std::lock_guard lock(m_pacing);
        m_rate = sampleRate;
        m_queued = 0;
        m_start = Clock::now();
    }
    return MemorySink::open(sampleRate);
}

bool PacedSink::write(const int16_t *samples, size_t count)
{
    Clock::time_point wait;
    {
        std::lock_guard lock(m_pacing);
        if (m_queued == 0)
            m_start = Clock::now();
        m_queued += count;
        wait = playedOutAt() - m_buffer;
    }
    std::this_thread::sleep_until(wait);
    {
        std::lock_guard lock(m_pacing);
        m_lastWrite = Clock::now();
    }
    return MemorySink::write(samples, count);
}

bool PacedSink::drain()
{
    Clock::time_point end;
    {
        std::lock_guard lock(m_pacing);
        end = playedOutAt();
    }
    std::this_thread::sleep_until(end);
    return MemorySink::drain();
}

void PacedSink::flush()
{
    {
        std::lock_guard lock(m_pacing);
        m_queued = 0;
    }
    MemorySink::flush();
}

PacedSink::Clock::time_point PacedSink::lastWrite() const
{
    std::lock_guard lock(m_pacing);
    return m_lastWrite;
}

PacedSink::Clock::time_point PacedSink::playedOutAt() const
{
    if (m_rate <= 0)
        return m_start;
    return m_start + std::chrono::microseconds(static_cast<long long>(m_queued) * 1'000'000 / m_rate);
}

} // namespace vocalia

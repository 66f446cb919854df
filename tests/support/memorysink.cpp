#include "support/memorysink.h"

namespace vocalia {

bool MemorySink::open(int sampleRate)
{
    std::lock_guard lock(m_mutex);
    m_sampleRate = sampleRate;
    ++m_openCount;
    return true;
}

bool MemorySink::write(const int16_t *samples, size_t count)
{
    std::lock_guard lock(m_mutex);
    m_samples.insert(m_samples.end(), samples, samples + count);
    return true;
}

bool MemorySink::drain()
{
    return true;
}

void MemorySink::flush()
{
    std::lock_guard lock(m_mutex);
    ++m_flushCount;
}

QString MemorySink::errorString() const
{
    return {};
}

std::vector<int16_t> MemorySink::samples() const
{
    std::lock_guard lock(m_mutex);
    return m_samples;
}

size_t MemorySink::sampleCount() const
{
    std::lock_guard lock(m_mutex);
    return m_samples.size();
}

int MemorySink::sampleRate() const
{
    std::lock_guard lock(m_mutex);
    return m_sampleRate;
}

int MemorySink::openCount() const
{
    std::lock_guard lock(m_mutex);
    return m_openCount;
}

int MemorySink::flushCount() const
{
    std::lock_guard lock(m_mutex);
    return m_flushCount;
}

void MemorySink::clear()
{
    std::lock_guard lock(m_mutex);
    m_samples.clear();
}

} // namespace vocalia

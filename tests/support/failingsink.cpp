#include "support/failingsink.h"

namespace vocalia {

FailingSink::FailingSink(FailOn failOn, int goodWrites) : m_failOn(failOn), m_writesLeft(goodWrites) {}

bool FailingSink::open(int sampleRate)
{
    if (m_broken && m_failOn == FailOn::Open)
        return false;
    return MemorySink::open(sampleRate);
}

bool FailingSink::write(const int16_t *samples, size_t count)
{
    if (m_broken && m_failOn == FailOn::Write && m_writesLeft-- <= 0)
        return false;
    return MemorySink::write(samples, count);
}

QString FailingSink::errorString() const
{
    return m_broken ? QStringLiteral("device unplugged") : QString();
}

void FailingSink::repair()
{
    m_broken = false;
}

} // namespace vocalia

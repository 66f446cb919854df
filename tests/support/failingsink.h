#pragma once

#include "support/memorysink.h"

#include <atomic>

namespace vocalia {

// A memory sink whose device gives up: on open, or after some writes.
class FailingSink : public MemorySink
{
public:
    enum class FailOn { Open, Write };

    explicit FailingSink(FailOn failOn, int goodWrites = 0);

    bool open(int sampleRate) override;
    bool write(const int16_t *samples, size_t count) override;
    QString errorString() const override;

    // From now on the device works.
    void repair();

private:
    const FailOn m_failOn;
    std::atomic<int> m_writesLeft;
    std::atomic<bool> m_broken{true};
};

} // namespace vocalia

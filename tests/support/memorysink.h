#pragma once

#include "platform/audio/audiosink.h"

#include <mutex>
#include <vector>

namespace vocalia {

// Keeps every sample it is given. The worker writes while another thread
// reads, so every accessor takes the lock and hands out copies.
class MemorySink : public AudioSink
{
public:
    bool open(int sampleRate) override;
    bool write(const int16_t *samples, size_t count) override;
    bool drain() override;
    void flush() override;
    QString errorString() const override;

    std::vector<int16_t> samples() const;
    size_t sampleCount() const;
    // 0 until the first open.
    int sampleRate() const;
    int openCount() const;
    int flushCount() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<int16_t> m_samples;
    int m_sampleRate = 0;
    int m_openCount = 0;
    int m_flushCount = 0;
};

} // namespace vocalia

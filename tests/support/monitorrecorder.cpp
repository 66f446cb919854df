#include "support/monitorrecorder.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace vocalia::test {

namespace {

constexpr int Rate = 22050;
// 5 ms: the resolution of every time measured.
constexpr size_t BlockSamples = Rate / 200;
// Anything above about -54 dBFS is sound; the null sink plays exact zeros
// when nothing is playing.
constexpr int SoundLevel = 64;
// A minute of blocks is more than any single wait needs.
constexpr size_t KeptBlocks = 60 * 200;

} // namespace

MonitorRecorder::~MonitorRecorder()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // The monitor delivers a block every few milliseconds, so the thread
    // sees the stop soon.
    if (m_thread.joinable())
        m_thread.join();
    if (m_stream)
        pa_simple_free(m_stream);
}

std::chrono::microseconds MonitorRecorder::blockLength()
{
    return std::chrono::microseconds(1'000'000 * BlockSamples / Rate);
}

QString MonitorRecorder::start(const QByteArray &server, const QString &source)
{
    const pa_sample_spec format{PA_SAMPLE_S16LE, Rate, 1};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    // The server hands over each block as soon as it is full.
    attr.fragsize = static_cast<uint32_t>(BlockSamples * sizeof(int16_t));
    int error = 0;
    const QByteArray device = source.toUtf8();
    m_stream = pa_simple_new(server.constData(), "Vocalia benchmark", PA_STREAM_RECORD, device.constData(),
                             "monitor", &format, nullptr, &attr, &error);
    if (!m_stream)
        return QStringLiteral("cannot record %1: %2").arg(source, QString::fromUtf8(pa_strerror(error)));
    m_thread = std::thread([this] { run(); });
    return {};
}

void MonitorRecorder::run()
{
    std::array<int16_t, BlockSamples> samples{};
    for (;;) {
        int error = 0;
        const bool ok = pa_simple_read(m_stream, samples.data(), sizeof(samples), &error) == 0;
        const Clock::time_point now = Clock::now();
        bool sound = false;
        for (const int16_t s : samples)
            sound = sound || std::abs(int(s)) > SoundLevel;
        const std::lock_guard lock(m_mutex);
        if (!ok) {
            m_failed = true;
        } else {
            m_blocks.push_back({now, sound});
            ++m_received;
        }
        if (m_blocks.size() > KeptBlocks)
            m_blocks.pop_front();
        m_arrived.notify_all();
        if (m_stop || m_failed)
            return;
    }
}

std::optional<MonitorRecorder::Clock::time_point>
MonitorRecorder::waitForSound(Clock::time_point since, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        for (const Block &block : m_blocks) {
            if (block.arrived >= since && block.sound)
                return block.arrived;
        }
        if (!waitForBlock(lock, deadline))
            return std::nullopt;
    }
}

std::optional<MonitorRecorder::Clock::time_point>
MonitorRecorder::waitForSilence(Clock::time_point since, std::chrono::milliseconds quiet,
                                std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        std::optional<Clock::time_point> silenceFrom;
        for (const Block &block : m_blocks) {
            if (block.arrived < since)
                continue;
            if (block.sound)
                silenceFrom.reset();
            else if (!silenceFrom)
                silenceFrom = block.arrived;
            else if (block.arrived - *silenceFrom >= quiet)
                return silenceFrom;
        }
        if (!waitForBlock(lock, deadline))
            return std::nullopt;
    }
}

bool MonitorRecorder::waitForBlock(std::unique_lock<std::mutex> &lock, Clock::time_point deadline)
{
    const quint64 seen = m_received;
    return !m_failed &&
           m_arrived.wait_until(lock, deadline, [&] { return m_received != seen || m_failed; }) && !m_failed;
}

} // namespace vocalia::test

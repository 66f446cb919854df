#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

struct pa_simple;

namespace vocalia::test {

// Listens to a PulseAudio source (a null sink's monitor) in blocks of a few
// milliseconds on a thread of its own and notes when each block arrived and
// whether anything in it was louder than silence. Benchmarks measure with it
// when a player's audio really reached the sound server, and when it ended.
class MonitorRecorder
{
public:
    using Clock = std::chrono::steady_clock;

    MonitorRecorder() = default;
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder &) = delete;
    MonitorRecorder &operator=(const MonitorRecorder &) = delete;

    // Starts recording server's source; empty when it records, else why not.
    QString start(const QByteArray &server, const QString &source);

    // The arrival of the first block with sound in it that arrived at since
    // or later; none when the time is up first.
    std::optional<Clock::time_point> waitForSound(Clock::time_point since, std::chrono::milliseconds timeout);
    // Once quiet has passed without sound, the arrival of the first block of
    // that silence (counting only blocks that arrived at since or later);
    // none when the time is up first.
    std::optional<Clock::time_point> waitForSilence(Clock::time_point since, std::chrono::milliseconds quiet,
                                                    std::chrono::milliseconds timeout);

    // The length of one block.
    static std::chrono::microseconds blockLength();

private:
    struct Block
    {
        Clock::time_point arrived;
        bool sound = false;
    };
    void run();
    // Waits for the next block; false when the time is up or the recording
    // has failed.
    bool waitForBlock(std::unique_lock<std::mutex> &lock, Clock::time_point deadline);

    pa_simple *m_stream = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<Block> m_blocks;
    quint64 m_received = 0;
    bool m_stop = false;
    bool m_failed = false;
};

} // namespace vocalia::test

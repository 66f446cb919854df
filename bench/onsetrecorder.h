#pragma once

#include "platform/audio/audiosink.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

struct pa_simple;

namespace vocalia::test {

// Records a PulseAudio source (a null sink's monitor) on a thread of its
// own and notes when sound arrives: the moment each fragment holding a
// non-zero sample is handed to this process. The fragments are asked to be
// FragmentMs long, which also makes the null sink render in blocks that
// short; the times are those of arrival here, nothing is subtracted.
class OnsetRecorder
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int SampleRate = 22050;
    static constexpr int FragmentMs = 2;

    OnsetRecorder() = default;
    ~OnsetRecorder();
    OnsetRecorder(const OnsetRecorder &) = delete;
    OnsetRecorder &operator=(const OnsetRecorder &) = delete;

    // Connects to server's source and starts reading; false with a reason.
    bool start(const QByteArray &server, const QString &source, QString &error);
    void stop();

    // From now on, the arrival of the next sound is kept as onset().
    void arm();
    std::optional<Clock::time_point> onset() const;
    // How long nothing but silence has arrived (since the start when
    // nothing has been heard).
    Clock::duration quietFor() const;

private:
    void run();

    pa_simple *m_stream = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stopping = false;
    mutable std::mutex m_mutex;
    bool m_armed = false;
    std::optional<Clock::time_point> m_onset;
    Clock::time_point m_lastSound;
};

// The PulseAudio sink, noting when the program hands it the first samples
// after arm(): what comes after that is the audio path's own time.
class TimedSink : public AudioSink
{
public:
    explicit TimedSink(std::shared_ptr<AudioSink> sink) : m_sink(std::move(sink)) {}

    bool open(int sampleRate) override { return m_sink->open(sampleRate); }
    bool write(const int16_t *samples, size_t count) override
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_first && count > 0)
                m_first = OnsetRecorder::Clock::now();
        }
        return m_sink->write(samples, count);
    }
    bool drain() override { return m_sink->drain(); }
    void flush() override { m_sink->flush(); }
    QString errorString() const override { return m_sink->errorString(); }

    void arm()
    {
        std::lock_guard lock(m_mutex);
        m_first.reset();
    }
    std::optional<OnsetRecorder::Clock::time_point> firstWrite() const
    {
        std::lock_guard lock(m_mutex);
        return m_first;
    }

private:
    std::shared_ptr<AudioSink> m_sink;
    mutable std::mutex m_mutex;
    std::optional<OnsetRecorder::Clock::time_point> m_first;
};

} // namespace vocalia::test

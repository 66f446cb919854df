/*
 * Reads a PulseAudio source on a background thread and stamps the moment each read with sound in
 * it arrives. start() opens the stream before it launches the thread, and stop() joins the thread
 * before it frees the stream, so the stream outlives its reader. The caller's arm(), onset() and
 * quietFor() share their state with run() under one mutex.
 */
#include "onsetrecorder.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <array>
#include <cstdint>

namespace vocalia::test {

OnsetRecorder::~OnsetRecorder()
{
    stop();
}

bool OnsetRecorder::start(const QByteArray &server, const QString &source, QString &error)
{
    stop();
    const pa_sample_spec format{PA_SAMPLE_S16NE, SampleRate, 1};
    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(-1);
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    // At 22050 Hz, 2 ms is 44 whole frames of one 16-bit sample, so 88 bytes.
    attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(FragmentMs * 1000, &format));
    int paError = 0;
    // pa_simple asks the server to keep the source's latency to fragsize.
    m_stream = pa_simple_new(server.constData(), "Vocalia benchmark recorder", PA_STREAM_RECORD,
                             source.toUtf8().constData(), "Monitor", &format, nullptr, &attributes, &paError);
    if (!m_stream) {
        error = QStringLiteral("cannot record %1: %2").arg(source, QString::fromUtf8(pa_strerror(paError)));
        return false;
    }
    m_lastSound = Clock::now();
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void OnsetRecorder::stop()
{
    // The flag is looked at only between reads, so the join waits for the read in progress.
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_stream)
        pa_simple_free(m_stream);
    m_stream = nullptr;
}

void OnsetRecorder::arm()
{
    std::lock_guard lock(m_mutex);
    m_armed = true;
    m_onset.reset();
}

std::optional<OnsetRecorder::Clock::time_point> OnsetRecorder::onset() const
{
    std::lock_guard lock(m_mutex);
    return m_onset;
}

OnsetRecorder::Clock::duration OnsetRecorder::quietFor() const
{
    std::lock_guard lock(m_mutex);
    return Clock::now() - m_lastSound;
}

void OnsetRecorder::run()
{
    // Half a fragment a read: a fragment that has come is taken at once.
    std::array<int16_t, SampleRate * FragmentMs / 2000> samples{};
    while (!m_stopping) {
        int paError = 0;
        if (pa_simple_read(m_stream, samples.data(), sizeof samples, &paError) < 0)
            return;
        // Taken before the scan and the lock, so that neither delays the stamp.
        const Clock::time_point arrived = Clock::now();
        bool sound = false;
        for (const int16_t s : samples)
            sound = sound || s != 0;
        if (!sound)
            continue;
        std::lock_guard lock(m_mutex);
        m_lastSound = arrived;
        // Only the first sounding read after arm() counts; disarming keeps later ones from
        // overwriting it.
        if (m_armed) {
            m_onset = arrived;
            m_armed = false;
        }
    }
}

} // namespace vocalia::test

/*
 * Plays 16-bit mono samples with the blocking calls of libpulse's simple API, over one stream kept
 * between utterances. open() keeps the stream when the rate is the same and the server still
 * answers; otherwise it drops the stream and connects again, looking for a running server first.
 * write() and drain() need an open stream and drop it when they fail, so that the next open()
 * starts afresh. The text of a failure they report stays in m_error until a new stream is opened.
 */
#include "platform/audio/pulseaudiosink.h"

#include "base/logcategories.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/simple.h>

#include <chrono>

namespace vocalia {

namespace {

// Short enough that a stop or a drain is heard within a tenth of a second,
// long enough that a busy machine does not starve the stream.
constexpr pa_usec_t BufferMicroseconds = 50'000;
constexpr std::chrono::milliseconds ConnectTimeout{500};

// libpulse's simple API autospawns a server when none answers and has no way
// to say otherwise, so the server is looked up first with a context that
// must not autospawn. Returns the server that answered, empty when none did.
QByteArray findServer(const QByteArray &wanted, int *paError)
{
    pa_mainloop *loop = pa_mainloop_new();
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "Vocalia server lookup");
    QByteArray found;
    *paError = PA_ERR_CONNECTIONREFUSED;
    if (context && pa_context_connect(context, wanted.isEmpty() ? nullptr : wanted.constData(),
                                      PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + ConnectTimeout;
        // The loop is stepped by hand because the context's state only moves on while its main
        // loop is dispatched.
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) {
                // Copied into the byte array here, since the context that owns the string is
                // released below.
                found = pa_context_get_server(context);
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(state)) {
                *paError = pa_context_errno(context);
                break;
            }
            // The time left is worked out on each round, so many small events cannot stretch the
            // wait: 200 ms in, poll may sleep for 300,000 microseconds at most.
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                *paError = PA_ERR_TIMEOUT;
                break;
            }
            if (pa_mainloop_prepare(loop, static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                break;
        }
    } else if (context) {
        *paError = pa_context_errno(context);
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return found;
}

} // namespace

PulseAudioSink::PulseAudioSink(QString applicationName, QByteArray server)
    : m_applicationName(std::move(applicationName)), m_server(std::move(server))
{
}

PulseAudioSink::~PulseAudioSink()
{
    disconnect();
}

bool PulseAudioSink::open(int sampleRate)
{
    int error = 0;
    // Asking for the latency is the test of life: it fails once the server has hung up, while the
    // pointer alone would still look usable.
    if (m_stream && sampleRate == m_sampleRate &&
        pa_simple_get_latency(m_stream, &error) != static_cast<pa_usec_t>(-1))
        return true;
    disconnect();
    return connect(sampleRate);
}

bool PulseAudioSink::write(const int16_t *samples, size_t count)
{
    if (!m_stream)
        return fail(QStringLiteral("The audio stream is not open"), 0);
    int error = 0;
    // libpulse counts bytes, not samples: 480 samples are 960 bytes.
    if (pa_simple_write(m_stream, samples, count * sizeof(int16_t), &error) < 0) {
        disconnect();
        return fail(QStringLiteral("Cannot play audio"), error);
    }
    return true;
}

bool PulseAudioSink::drain()
{
    if (!m_stream)
        return fail(QStringLiteral("The audio stream is not open"), 0);
    int error = 0;
    if (pa_simple_drain(m_stream, &error) < 0) {
        disconnect();
        return fail(QStringLiteral("Cannot play audio"), error);
    }
    return true;
}

void PulseAudioSink::flush()
{
    // A failure is not reported here, but the stream is gone afterwards: write() then fails until
    // open() has connected again.
    int error = 0;
    if (m_stream && pa_simple_flush(m_stream, &error) < 0)
        disconnect();
}

QString PulseAudioSink::errorString() const
{
    return m_error;
}

bool PulseAudioSink::connect(int sampleRate)
{
    int error = 0;
    const QByteArray server = findServer(m_server, &error);
    if (server.isEmpty())
        return fail(QStringLiteral("No audio server can be reached"), error);

    const pa_sample_spec sampleSpec{PA_SAMPLE_S16NE, static_cast<uint32_t>(sampleRate), 1};
    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<uint32_t>(-1);
    // The target fill of the server's buffer: at 48000 Hz, 50 ms are 2400 samples or 4800 bytes.
    // The fields set to -1 are left for the server to choose.
    attributes.tlength = static_cast<uint32_t>(pa_usec_to_bytes(BufferMicroseconds, &sampleSpec));
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(-1);
    // Names the server that has just answered the lookup, so that the stream goes to that one.
    m_stream = pa_simple_new(server.constData(), m_applicationName.toUtf8().constData(), PA_STREAM_PLAYBACK,
                             nullptr, "Speech", &sampleSpec, nullptr, &attributes, &error);
    if (!m_stream)
        return fail(QStringLiteral("Cannot open an audio stream"), error);
    m_sampleRate = sampleRate;
    m_error.clear();
    qCDebug(logging::audio, "audio stream opened on %s at %d Hz", server.constData(), sampleRate);
    return true;
}

// May be called with no stream open; it then only resets the fields.
void PulseAudioSink::disconnect()
{
    if (m_stream)
        pa_simple_free(m_stream);
    m_stream = nullptr;
    m_sampleRate = 0;
}

// Returns false so that callers can pass it straight on. A paError of 0 means that libpulse gave
// no reason, and the text stands alone.
bool PulseAudioSink::fail(const QString &what, int paError)
{
    m_error = paError ? QStringLiteral("%1: %2").arg(what, QString::fromUtf8(pa_strerror(paError))) : what;
    qCDebug(logging::audio, "audio failed: %s", qUtf8Printable(m_error));
    return false;
}

} // namespace vocalia

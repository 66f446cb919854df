#pragma once

#include "platform/audio/audiosink.h"

#include <QByteArray>
#include <QString>

struct pa_simple;

namespace vocalia {

// Plays 16-bit mono audio through a PulseAudio server (or pipewire-pulse).
//
// The connection is made on the first open and kept for later utterances so
// that speech starts without a connection delay; every open checks that the
// server is still there and reconnects after a server restart.
//
// When no server can be reached, open fails at once: a server is never
// autospawned and the connection attempt gives up after half a second at
// most. The speech worker then drops the utterance and the speech control's
// speakingState() turns Failed, which the speech queue reports as an
// unusable audio device.
class PulseAudioSink : public AudioSink
{
public:
    // server: a PulseAudio server string ("unix:/run/user/1000/pulse/native");
    // empty means what libpulse would pick (PULSE_SERVER, client.conf, the
    // usual sockets).
    explicit PulseAudioSink(QString applicationName = QStringLiteral("Vocalia"), QByteArray server = {});
    ~PulseAudioSink() override;
    PulseAudioSink(const PulseAudioSink &) = delete;
    PulseAudioSink &operator=(const PulseAudioSink &) = delete;

    bool open(int sampleRate) override;
    bool write(const int16_t *samples, size_t count) override;
    bool drain() override;
    void flush() override;
    QString errorString() const override;

private:
    bool connect(int sampleRate);
    void disconnect();
    bool fail(const QString &what, int paError);

    QString m_applicationName;
    QByteArray m_server;
    QString m_error;
    pa_simple *m_stream = nullptr;
    int m_sampleRate = 0;
};

} // namespace vocalia

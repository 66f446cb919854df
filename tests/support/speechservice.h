#pragma once

#include "support/pulseserver.h"

#include <QProcess>
#include <QTemporaryDir>

namespace vocalia::test {

// Debian's speech-dispatcher with its espeak-ng module, private to a test:
// its own socket and home, speaking into a private PulseAudio null sink. It
// ends with the fixture, or by itself a minute after its last client has gone.
class SpeechService
{
public:
    SpeechService() = default;
    ~SpeechService();
    SpeechService(const SpeechService &) = delete;
    SpeechService &operator=(const SpeechService &) = delete;

    // Starts the audio server and the service and waits for its socket;
    // empty when both run, otherwise why not. Points this process's
    // libspeechd at the service (SPEECHD_ADDRESS).
    QString start();

    // "unix_socket:PATH", for SPEECHD_ADDRESS of child processes.
    QString address() const;
    const PulseServer &pulse() const { return m_pulse; }

private:
    PulseServer m_pulse;
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

} // namespace vocalia::test

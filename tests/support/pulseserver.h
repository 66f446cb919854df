#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace vocalia {

// A private PulseAudio server for tests: a null sink that consumes audio in
// real time, reachable only through its own socket with anonymous access.
//
// Works as root too: pulseaudio warns that it "is not intended to be run as
// root (unless --system is specified)" and then runs normally; --system is
// not wanted (it would need the pulse user and the system socket). HOME and
// the XDG folders point into the temporary folder so that no cookie or state
// of the user is read or written, and -n keeps the default script (with its
// hardware detection and D-Bus modules) out.
class PulseServer
{
public:
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    // Starts the server and waits until its socket answers.
    bool start();
    void stop();
    bool isRunning() const;
    QString errorString() const;

    // "unix:/tmp/.../pulse.sock", for PULSE_SERVER or PulseAudioSink.
    QByteArray serverString() const;
    QString socketPath() const;
    // The null sink's monitor, for recording what was played.
    static QString monitorSource();
    // Environment for child processes that should use this server.
    QProcessEnvironment clientEnvironment() const;

    // The volume of each channel of every playback stream (sink input), by
    // stream index, as pactl tells it.
    QMap<int, QList<quint32>> streamVolumes() const;
    // Sets every channel of a playback stream to volume, with pactl.
    void setStreamVolume(int stream, quint32 volume) const;
    // Another program playing a minute of a 440 Hz tone (pacat) from a file
    // written into folder; waitForStarted() has run.
    void playTone(QProcess &player, const QString &folder) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_error;
};

} // namespace vocalia

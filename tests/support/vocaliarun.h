#pragma once

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>

namespace vocalia {
class PulseServer;
}

namespace vocalia::test {

// The real program as a user runs it, in a home folder of its own, on a
// desktop and an audio server the test gives: started with chosen settings,
// what it spoke read from its spoken-text log, its audio recorded from the
// null sink's monitor, and closed as Ctrl+C closes it.
class VocaliaRun
{
public:
    using Settings = QList<std::pair<QString, QString>>;

    // home: the user's home folder, where the chat clients keep their
    // set-up; one of the run's own when empty.
    VocaliaRun(const QProcessEnvironment &session, PulseServer &pulse, const QString &home = QString())
        : m_session(session), m_pulse(pulse), m_homePath(home.isEmpty() ? m_home.path() : home)
    {
    }
    ~VocaliaRun();
    VocaliaRun(const VocaliaRun &) = delete;
    VocaliaRun &operator=(const VocaliaRun &) = delete;

    // Starts the program reading source and waits until it is up and has
    // greeted. Empty when it did; otherwise why not.
    QString start(const QString &source, const Settings &settings = {},
                  const QProcessEnvironment &extra = QProcessEnvironment());
    // Interrupts the program and waits for its clean exit; false when it
    // did not end so.
    bool stop();
    bool running() const { return m_process.state() == QProcess::Running; }

    // For the next start: its command-line options, and its standard error
    // kept in a file (errorOutput()) instead of passed on to the test's.
    void setArguments(const QStringList &arguments) { m_arguments = arguments; }
    void keepErrorOutput() { m_keepErrorOutput = true; }
    QString errorOutput() const;
    qint64 pid() const { return m_process.processId(); }

    // The spoken-text log, and the texts spoken in it (in capitals: the
    // rewriting may change letter case).
    QString log() const;
    QStringList spoken() const;

    // A real key press in the program's main window (xdotool, XTEST).
    bool pressKey(const QString &key);

    void startRecording();
    // Seconds of the recording louder than a whisper.
    double stopRecording();
    // While recording: seconds heard so far, and seconds of quiet since the
    // last sound (all of it when nothing was heard).
    double heardSoFar() const;
    double quietAtEnd() const;

    QString homePath() const { return m_homePath; }

private:
    QByteArray recordedSoFar() const;
    QString errorOutputPath() const { return m_homePath + QStringLiteral("/errors.log"); }

    QProcessEnvironment m_session;
    PulseServer &m_pulse;
    QTemporaryDir m_home;
    QString m_homePath;
    QProcess m_process;
    QProcess m_parec;
    QString m_transcript;
    QStringList m_arguments;
    bool m_keepErrorOutput = false;
};

// Reads a whole file as UTF-8; empty when it cannot be read.
QString readTextFile(const QString &path);
// Writes content as the whole of the file at path, making its folder;
// false when it could not.
bool writeWholeFile(const QString &path, const QByteArray &content);

} // namespace vocalia::test

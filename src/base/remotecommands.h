#pragma once

#include <QObject>
#include <QString>

namespace vocalia {

// What other programs of the user's session (a desktop shortcut, a script,
// "vocalia --stop") may ask of the running copy. The bus side calls these
// and relays the signals; what a call does is the program's.
class RemoteCommands : public QObject
{
    Q_OBJECT
public:
    // How a text handed in to be said was taken.
    enum class SpeakOutcome {
        Queued,   // as it came
        Cut,      // longer than the limit: its start only (said in the log)
        Repaired, // characters that are no text were left out (said in the log)
        Empty,    // nothing to say; nothing happens
    };

    using QObject::QObject;

    virtual SpeakOutcome speak(const QString &text) = 0;
    virtual void stop() = 0;
    virtual void skip() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void repeatLast() = 0;

    // Something is being said; speech is held until resumed.
    virtual bool speaking() const = 0;
    virtual bool paused() const = 0;

Q_SIGNALS:
    void speakingChanged(bool speaking);
    void pausedChanged(bool paused);
    // Something was said to its end (not stopped): who said it (empty for
    // the program's own texts) and what.
    void messageSpoken(const QString &source, const QString &sender, const QString &text);
};

// What the command line asks of the running copy.
enum class RemoteRequest { Stop, Skip, Pause, Resume, Repeat, Say };

} // namespace vocalia

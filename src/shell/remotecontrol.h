#pragma once

#include "base/remotecommands.h"
#include "monitor/message.h"

#include <QList>
#include <QTimer>

namespace vocalia {

class Program;

// What the session's other programs ask of the running copy, done on the
// program: a text to say becomes a message of no sender in the program's
// own voice, read through the reading rules and the speakable-text chain
// like any other; Stop, Skip, Pause, Resume and Repeat act on the speech
// queue as the window's commands do.
//
// A call only takes note of its text: the texts that come in one turn of
// the event loop go on to the pipeline together from the loop, as one
// batch, so that a flood of them is a backlog like a busy chat room's (the
// backlog rule cuts it down when the user set one) and no call waits on
// the speaking of another.
class RemoteControl : public RemoteCommands
{
    Q_OBJECT
public:
    // The longest text said; the rest of a longer one is left out.
    static constexpr qsizetype TextLimit = 100000;
    // Who says the texts, as the history shows it.
    static constexpr char16_t SourceName[] = u"Vocalia";
    static constexpr char16_t ConversationName[] = u"Speak";

    explicit RemoteControl(Program &program, QObject *parent = nullptr);

    SpeakOutcome speak(const QString &text) override;
    void stop() override;
    void skip() override;
    void pause() override;
    void resume() override;
    void repeatLast() override;
    bool speaking() const override;
    bool paused() const override;

    // Texts taken that have not gone on to the pipeline yet.
    qsizetype waitingCount() const { return m_waiting.size(); }

    // text without what is no text (halves of surrogate pairs on their own,
    // the replacement character a decoder put for bytes that were not
    // UTF-8); whether anything was left out.
    static bool repair(QString &text);

private:
    void handOn();
    // Tells the changes of speaking and paused since last asked.
    void checkState();

    Program &m_program;
    QList<monitor::Message> m_waiting;
    QTimer m_handOnTimer;
    bool m_handingOn = false;
    bool m_speaking = false;
    bool m_paused = false;
};

} // namespace vocalia

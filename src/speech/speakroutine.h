#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace vocalia {

struct RunState;
class EventPump;
class SpeakOutView;
class SpeechControl;
class UserPrompts;

// The one routine through which the program speaks, and the one-second
// counter that bounds its wait.
class SpeakRoutine : public QObject
{
    Q_OBJECT
public:
    SpeakRoutine(RunState &state, SpeechControl &speech, EventPump &pump, UserPrompts &prompts,
                 SpeakOutView &view, QObject *parent = nullptr);

    // Remembers the text for Repeat, shows it, speaks it and, when asked,
    // waits up to about five seconds for it to end while events run.
    void speakOut(const QString &text, bool waitUntilDone);
    // Repeat Last Text Spoken.
    void menuRepeat();

    // Timer1: advances secondsCounter once a second.
    void startTimer1();
    void stopTimer1();
    void timer1Tick();

    // Line breaks become spaces and runs of spaces single spaces; the runs
    // are left alone while a stop is pending.
    static QString cleanWhitespace(QString text, const RunState &state);

private:
    void reportFailure();
    // Speech not waited for (Test, a Save's confirmation, typed text, the
    // time) fails later, on the engine's side: reported the same way.
    void onSpeechStateChanged();

    RunState &m_state;
    SpeechControl &m_speech;
    EventPump &m_pump;
    UserPrompts &m_prompts;
    SpeakOutView &m_view;
    QTimer m_timer1;
    bool m_waiting = false;
};

} // namespace vocalia

#pragma once

#include "speech/utterance.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace vocalia {

struct RunState;
class SpeakOutView;
class SpeechControl;
class UserPrompts;

// What waits to be said and what is being said. One utterance is on the
// engine at a time, in the order they came; the next goes to the engine
// when the engine is done with the one before or once that one has spoken
// for the speaking bound (about five seconds): longer speech then goes on
// in the engine while the next is already handed over behind it.
//
// Whoever queues an utterance with a continuation is told when the queue is
// done with it; while such an utterance is spoken the busy pointer shows.
// Nothing here waits: the queue moves on from the engine's state changes,
// from a light poll of the engine and from its own timers.
class SpeechQueue : public QObject, public UtteranceSink
{
    Q_OBJECT
public:
    SpeechQueue(RunState &state, SpeechControl &speech, UserPrompts &prompts, SpeakOutView &view,
                QObject *parent = nullptr);

    // Remembers the text for Repeat (a Save's confirmation excepted) and
    // queues it; an empty text is remembered only.
    void enqueue(Utterance utterance) override;
    // As enqueue(utterance); whenDone runs once the queue is done with it:
    // spoken, at the bound, skipped, failed or stopped. For an empty text it
    // runs from the event loop, never from inside this call.
    void enqueue(Utterance utterance, WhenDone whenDone) override;

    // Drops what waits and silences the engine.
    void stop();
    // Ends the utterance being spoken; the next goes on.
    void skip();
    // Holds the queue: the utterance being spoken is silenced and said again
    // from its start on resume().
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // Queues the last text remembered again.
    void repeat();

    // Nothing being spoken and nothing waiting.
    bool isIdle() const { return !m_current && m_waiting.isEmpty(); }
    bool isSpeaking() const { return m_current.has_value(); }
    qsizetype waitingCount() const { return m_waiting.size(); }
    // Looks at the engine: the utterance on it ends once the engine is idle
    // or failed. Done on every state change and by the light poll.
    void checkEngine();

    static constexpr std::chrono::milliseconds DefaultSpeakingBound{5000};
    void setSpeakingBound(std::chrono::milliseconds bound) { m_speakingBound.setInterval(bound); }

    // Line breaks become spaces and runs of spaces single spaces; the runs
    // are left alone while a stop is pending.
    static QString cleanWhitespace(QString text, const RunState &state);

Q_SIGNALS:
    void utteranceStarted(const vocalia::Utterance &utterance);
    void utteranceEnded(const vocalia::Utterance &utterance);
    // As utteranceEnded, for an utterance said to its end or skipped; not
    // for one Stop silenced or dropped, nor one the engine refused or gave
    // up on.
    void utteranceSpoken(const vocalia::Utterance &utterance);
    // The last utterance has ended and nothing waits.
    void emptied();
    // The engine refused an utterance or gave up while playing it.
    void speechFailed();

private:
    struct Entry
    {
        Utterance utterance;
        WhenDone whenDone;
        bool awaited = false;
    };

    void add(Entry entry);
    void startNext();
    bool start(Entry &entry);
    void applyVoice(const Utterance &utterance);
    // said: false for one the engine refused or gave up while playing.
    void finishCurrent(bool stopped, bool said = true);
    void end(Entry &entry, bool stopped, bool said = true);
    void reportFailure();

    RunState &m_state;
    SpeechControl &m_speech;
    UserPrompts &m_prompts;
    SpeakOutView &m_view;
    QList<Entry> m_waiting;
    std::optional<Entry> m_current;
    // Hands the next utterance over while long speech goes on.
    QTimer m_speakingBound;
    // For engines that say nothing when they are done.
    QTimer m_enginePoll;
    bool m_paused = false;
    bool m_starting = false;
    // The engine's failure is being reported (its message box shows).
    bool m_reportingFailure = false;
};

} // namespace vocalia

#pragma once

#include <QString>

namespace vocalia {

struct RunState;
class EventPump;
class SpeechQueue;

// Speaking for the window readers, which speak a piece and wait for it
// before they read on: each text goes through the speech queue, and a wait
// lets events run until the queue is done with it.
class SpeakRoutine
{
public:
    SpeakRoutine(RunState &state, SpeechQueue &queue, EventPump &pump);

    // Queues the text (remembered for Repeat as the queue does) and, when
    // asked, waits until the queue is done with it: spoken, at the speaking
    // bound, stopped or failed; a pending stop or a close ends the wait too.
    void speakOut(const QString &text, bool waitUntilDone);

private:
    RunState &m_state;
    SpeechQueue &m_queue;
    EventPump &m_pump;
};

} // namespace vocalia

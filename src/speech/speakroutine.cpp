#include "speech/speakroutine.h"

#include "base/eventpump.h"
#include "base/runstate.h"
#include "speech/speechqueue.h"

#include <memory>

namespace vocalia {

SpeakRoutine::SpeakRoutine(RunState &state, SpeechQueue &queue, EventPump &pump)
    : m_state(state), m_queue(queue), m_pump(pump)
{
}

void SpeakRoutine::speakOut(const QString &text, bool waitUntilDone)
{
    if (!waitUntilDone || text.isEmpty()) {
        m_queue.enqueue(plainUtterance(text));
        return;
    }
    // Outlives a wait that a close ends early.
    const auto done = std::make_shared<bool>(false);
    m_queue.enqueue(plainUtterance(text), [done](bool) { *done = true; });
    // The one nested wait left: the window readers' passes speak a piece
    // and wait for it before they read on, and the user hears and sees that
    // wait (the busy pointer). It goes once the readers hand their messages
    // to the queue instead.
    for (;;) {
        m_queue.checkEngine();
        if (*done || m_state.stopRequested)
            return;
        m_pump.waitForEvents();
        if (m_state.mainClosing)
            return;
    }
}

} // namespace vocalia

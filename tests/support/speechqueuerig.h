#pragma once

#include "base/runstate.h"
#include "speech/speechqueue.h"
#include "support/fakespeakoutview.h"
#include "support/recordingspeech.h"
#include "support/scriptedprompts.h"

#include <chrono>

namespace vocalia::test {

// The speech queue on a recording engine, recorded windows and message
// boxes. Only the engine ends speech: the speaking bound is out of reach
// unless a test sets one.
struct SpeechQueueRig
{
    RunState state;
    RecordingSpeech speech;
    ScriptedPrompts prompts;
    FakeSpeakOutView view{state};
    SpeechQueue queue{state, speech, prompts, view};

    SpeechQueueRig() { queue.setSpeakingBound(std::chrono::hours(24)); }

    // The engine is done with what it says and tells so.
    void engineDone()
    {
        speech.finish();
        Q_EMIT speech.stateChanged();
    }
};

} // namespace vocalia::test

#pragma once

#include "shell/program.h"
#include "support/fakeeventpump.h"
#include "support/fakespeakoutview.h"
#include "support/memoryclipboard.h"
#include "support/memorydesktop.h"
#include "support/memorysettingsstore.h"
#include "support/recordingspeech.h"
#include "support/scriptedchatwatch.h"
#include "support/scriptednotifications.h"
#include "support/scriptedprompts.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace vocalia::test {

// The program's rules on stand-ins: a recording engine whose speech ends at
// once, an in-memory desktop and clipboard, scripted message boxes and a
// settings store in memory (or a given one), desktop notifications the test
// posts. start() loads the settings as start-up does.
struct ProgramRig
{
    MemorySettingsStore store;
    RecordingSpeech speech;
    FakeEventPump pump;
    ScriptedPrompts prompts;
    RunState viewState;
    FakeSpeakOutView view{viewState};
    MemoryDesktop desktop;
    MemoryClipboard clipboard;
    ScriptedNotifications notifications;
    ScriptedChatWatch chats;
    QTemporaryDir dictionaries;
    std::unique_ptr<Program> program;

    // settings: another store than the one in memory, such as a real file.
    explicit ProgramRig(SettingsStore *settings = nullptr)
    {
        speech.readsUntilDone = 1;
        program = std::make_unique<Program>(settings ? *settings : store, speech, pump, prompts, view,
                                            Desktop{desktop, desktop, clipboard}, dictionaries.path());
        program->setNotificationWatch(&notifications);
        program->addChatWatch(&chats);
    }

    // Runs the settings loading (the greeting said, and the source chosen
    // after it) and forgets the greeting and what the engine was asked on
    // the way.
    Program &start()
    {
        program->loadSettings();
        drainSpeech();
        speech.spoken.clear();
        speech.spokenVoices.clear();
        speech.spokenAs.clear();
        speech.calls.clear();
        return *program;
    }

    // The engine is looked at, as the queue's poll does, until the queue has
    // said everything; false when it still speaks after limit looks (speech
    // that plays until it is stopped).
    bool drainSpeech(int limit = 1000)
    {
        SpeechQueue &queue = program->speechQueue();
        for (int i = 0; i < limit && !queue.isIdle(); ++i)
            queue.checkEngine();
        return queue.isIdle();
    }
    // The engine ends each text in turn, however long it would play, until
    // done() holds (the user acts while a given text is spoken, say); false
    // when the queue runs out first.
    bool speakUntil(const std::function<bool()> &done)
    {
        SpeechQueue &queue = program->speechQueue();
        while (!done() && queue.isSpeaking()) {
            speech.finish();
            queue.checkEngine();
        }
        return done();
    }
};

} // namespace vocalia::test

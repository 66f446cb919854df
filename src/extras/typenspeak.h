#pragma once

#include "text/chatdictionaries.h"

namespace vocalia {
struct Options;
struct RunState;
class SpeakRoutine;
class UserPrompts;
} // namespace vocalia

namespace vocalia::extras {

// Type-n-speak: one input box after another, each typed text spoken in the
// current voice while the next box is already up.
class TypeNSpeak
{
public:
    TypeNSpeak(RunState &state, const Options &options, UserPrompts &prompts, SpeakRoutine &speaker,
               text::ChatDictionaries dictionaries);

    // menuType (F3): runs until a box is cancelled or confirmed empty.
    void run();

private:
    RunState &m_state;
    const Options &m_options;
    UserPrompts &m_prompts;
    SpeakRoutine &m_speaker;
    text::ChatDictionaries m_dictionaries;
};

} // namespace vocalia::extras

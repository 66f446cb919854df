#pragma once

#include "text/chatdictionaries.h"

namespace vocalia {
struct Options;
struct RunState;
class UserPrompts;
class UtteranceSink;
} // namespace vocalia

namespace vocalia::extras {

// Type-n-speak: one input box after another, each typed text spoken in the
// current voice while the next box is already up.
class TypeNSpeak
{
public:
    TypeNSpeak(RunState &state, const Options &options, UserPrompts &prompts, UtteranceSink &spoken,
               text::ChatDictionaries dictionaries);

    // menuType (F3): runs until a box is cancelled or confirmed empty. Each
    // text is queued and the next box comes up while it is spoken.
    void run();

private:
    RunState &m_state;
    const Options &m_options;
    UserPrompts &m_prompts;
    UtteranceSink &m_spoken;
    text::ChatDictionaries m_dictionaries;
};

} // namespace vocalia::extras

#pragma once

#include "text/dictionaryindex.h"

namespace vocalia {
struct Options;
struct RunState;
class ListControl;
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
               ListControl &lstAcro, ListControl &lstTrans);

    // menuType (F3): runs until a box is cancelled or confirmed empty.
    void menuType_Click();
    // A typed text as it is spoken: profile shorthand expanded, then the
    // translation dictionary and, when acronyms are on, the acronyms.
    QString SpeakableText(const QString &typed);

private:
    RunState &m_state;
    const Options &m_options;
    UserPrompts &m_prompts;
    SpeakRoutine &m_speaker;
    text::DictionaryIndex m_acro;
    text::DictionaryIndex m_trans;
};

} // namespace vocalia::extras

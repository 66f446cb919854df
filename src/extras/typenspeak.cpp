#include "extras/typenspeak.h"

#include "base/options.h"
#include "base/runstate.h"
#include "base/userprompts.h"
#include "speech/speakroutine.h"
#include "text/speakabletext.h"

namespace vocalia::extras {

TypeNSpeak::TypeNSpeak(RunState &state, const Options &options, UserPrompts &prompts, SpeakRoutine &speaker,
                       text::ChatDictionaries dictionaries)
    : m_state(state), m_options(options), m_prompts(prompts), m_speaker(speaker), m_dictionaries(dictionaries)
{
}

void TypeNSpeak::run()
{
    for (;;) {
        const QString typed = m_prompts.askText(QStringLiteral("Enter text to speak"),
                                                QStringLiteral("Type-n-text"), QString());
        if (typed.isEmpty())
            return;
        m_speaker.speakOut(
            text::speakableText(typed, m_dictionaries, m_options.acronymsEnabled != 0, m_state.stopRequested),
            false);
    }
}

} // namespace vocalia::extras

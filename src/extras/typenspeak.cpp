#include "extras/typenspeak.h"

#include "base/options.h"
#include "base/runstate.h"
#include "base/userprompts.h"
#include "speech/utterance.h"
#include "text/speakabletext.h"

namespace vocalia::extras {

TypeNSpeak::TypeNSpeak(RunState &state, const Options &options, UserPrompts &prompts, UtteranceSink &spoken,
                       text::ChatDictionaries dictionaries)
    : m_state(state), m_options(options), m_prompts(prompts), m_spoken(spoken), m_dictionaries(dictionaries)
{
}

void TypeNSpeak::run()
{
    // The input boxes are the wait here, one the user sees: each runs the
    // events (and so the speech) until it is answered.
    for (;;) {
        const QString typed = m_prompts.askText(QStringLiteral("Enter text to speak"),
                                                QStringLiteral("Type-n-text"), QString());
        if (typed.isEmpty())
            return;
        m_spoken.enqueue(plainUtterance(text::speakableText(
            typed, m_dictionaries, m_options.acronymsEnabled != 0, m_state.stopRequested)));
    }
}

} // namespace vocalia::extras

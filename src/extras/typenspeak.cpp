#include "extras/typenspeak.h"

#include "base/options.h"
#include "base/runstate.h"
#include "base/userprompts.h"
#include "speech/speakroutine.h"
#include "text/profileshorthand.h"
#include "text/rewritetext.h"

namespace vocalia::extras {

TypeNSpeak::TypeNSpeak(RunState &state, const Options &options, UserPrompts &prompts, SpeakRoutine &speaker,
                       ListControl &lstAcro, ListControl &lstTrans)
    : m_state(state), m_options(options), m_prompts(prompts), m_speaker(speaker), m_acro(lstAcro),
      m_trans(lstTrans)
{
}

QString TypeNSpeak::SpeakableText(const QString &typed)
{
    QString text = text::ExpandProfileShorthand(typed, m_state);
    text = text::RewriteText(text, QStringLiteral("D"), m_acro, m_trans);
    if (m_options.AcronymsEnabled)
        text = text::RewriteText(text, QStringLiteral("A"), m_acro, m_trans);
    return text;
}

void TypeNSpeak::menuType_Click()
{
    for (;;) {
        const QString typed = m_prompts.InputBox(QStringLiteral("Enter text to speak"),
                                                 QStringLiteral("Type-n-text"), QString());
        if (typed.isEmpty())
            return;
        m_speaker.SpeakOut(SpeakableText(typed), false);
    }
}

} // namespace vocalia::extras

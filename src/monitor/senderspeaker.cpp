#include "monitor/senderspeaker.h"

#include "base/options.h"
#include "buddies/buddyvoices.h"
#include "buddies/picklistmodel.h"
#include "monitor/conversation.h"
#include "monitor/spokenmessages.h"
#include "text/chatrules.h"

namespace vocalia::monitor {

SenderSpeaker::SenderSpeaker(RunState &state, const Options &options, EventPump &pump,
                             PickListModel &buddyList, BuddyVoices &voices,
                             text::ChatDictionaries dictionaries, SpokenMessages &messages)
    : m_state(state), m_options(options), m_pump(pump), m_buddyList(buddyList), m_voices(voices),
      m_dictionaries(dictionaries), m_messages(messages)
{
}

bool SenderSpeaker::letsThrough(const QString &sender, const QString &message) const
{
    return text::letsThrough(m_options.readingRules, sender,
                             plainPiece(message, yieldHooks(m_state, m_pump)));
}

bool SenderSpeaker::speakAs(const QString &sender, const QString &message, int senderPicture,
                            const QString &conversation)
{
    const text::YieldHooks hooks = yieldHooks(m_state, m_pump);
    const QString plain = plainPiece(message, hooks);
    // What the rules silence is dropped before its sender joins the list.
    if (!text::letsThrough(m_options.readingRules, sender, plain))
        return false;
    if (m_buddyList.indexOf(sender) == -1)
        m_voices.addSender(sender, senderPicture);
    if (!m_voices.applySenderVoice(sender))
        return false;
    m_messages.speak(
        conversation, sender,
        spokenPiece(plain, m_options.readingRules, m_dictionaries, m_options.acronymsEnabled != 0, hooks));
    return true;
}

} // namespace vocalia::monitor

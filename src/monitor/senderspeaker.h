#pragma once

#include "text/chatdictionaries.h"

#include <QString>

namespace vocalia {

class BuddyVoices;
class EventPump;
class PickListModel;
class SpeakRoutine;
struct Options;
struct RunState;

namespace monitor {

class SpokenMessages;

// Speaks a message in its sender's voice for the sources whose senders join
// the buddy list as they speak.
class SenderSpeaker
{
public:
    SenderSpeaker(RunState &state, const Options &options, EventPump &pump, PickListModel &buddyList,
                  BuddyVoices &voices, text::ChatDictionaries dictionaries, SpokenMessages &messages);

    // True when the reading rules let the sender's message through.
    bool letsThrough(const QString &sender, const QString &message) const;

    // A sender not listed yet gets a row with that picture and its stored
    // voice. False when nothing was spoken: the reading rules silence the
    // message (its sender is then not listed) or the sender is muted. Lets
    // events run while speaking.
    // conversation: where the message was written, for the history.
    bool speakAs(const QString &sender, const QString &message, int senderPicture,
                 const QString &conversation);

private:
    RunState &m_state;
    const Options &m_options;
    EventPump &m_pump;
    PickListModel &m_buddyList;
    BuddyVoices &m_voices;
    text::ChatDictionaries m_dictionaries;
    SpokenMessages &m_messages;
};

} // namespace monitor
} // namespace vocalia

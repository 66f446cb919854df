#pragma once

#include "monitor/message.h"
#include "text/chatdictionaries.h"
#include "text/yieldhooks.h"

#include <QList>
#include <QString>

#include <limits>

namespace vocalia {

class BuddyVoices;
class EventPump;
class UtteranceSink;
struct Options;
struct RunState;

namespace monitor {

class LanguageVoices;
class SpokenMessages;

// Where the messages every reader finds go: the reading rules judge them,
// a conversation's backlog is cut down, each is made speakable and shaped,
// its sender is named when the rules ask for it, it is kept in the history
// and handed on as an utterance in its sender's stored voice. Senders met
// for the first time join the buddy list; the engine and the list's
// selection are left to what speaks the utterances.
class MessagePipeline
{
public:
    static constexpr qsizetype NoLimit = std::numeric_limits<qsizetype>::max();
    // At most this many of a conversation's new messages are spoken after
    // the backlog rule has said how many came.
    static constexpr int BacklogSpoken = 3;

    MessagePipeline(RunState &state, const Options &options, EventPump &pump, BuddyVoices &voices,
                    text::ChatDictionaries dictionaries, SpokenMessages &messages, UtteranceSink &sink);

    // What became of a batch.
    struct Outcome
    {
        qsizetype spoken = 0; // messages handed on
        bool cut = false;     // some that would be spoken were left at the limit
    };

    // The messages a reader found in one conversation (or one source) in
    // one pass, oldest first, handed on to be spoken after what waits
    // already. A pending stop is cleared first. At most limit of them are
    // handed on.
    Outcome take(QList<Message> messages, qsizetype limit = NoLimit);

    // With these, and while the reading rules ask for it, a message is
    // spoken in a voice of its language; without, always in its sender's.
    void setLanguageVoices(LanguageVoices *languages) { m_languages = languages; }

    // The text as the reading rules judge it: its markup cut out and its
    // ends trimmed (a plain message's text as it is).
    QString plainText(const Message &message) const;
    // What is spoken of a plain text: the speakable text of it, shaped by
    // the rules (english: as text::speakableText).
    QString spokenText(const Message &message, const QString &plain, bool english = true) const;

private:
    struct Heard
    {
        const Message *message;
        QString plain;
    };
    // Those of messages whose sender speaks that the rules let through.
    QList<Heard> heardOf(const QList<Message> &messages, const QList<bool> &speaks) const;
    // Whether the message's sender is spoken when its turn comes: listed and
    // not muted, or not listed yet and given a picture to join with.
    bool willSpeak(const Message &message) const;
    // The backlog rule: how many of heard (the newest) are spoken, having
    // said how many came when they are cut down.
    qsizetype spokenOfBacklog(const QList<Heard> &heard);
    // Hands one message on; false when its sender is not spoken.
    bool speak(const Heard &heard);
    text::YieldHooks hooks() const;

    RunState &m_state;
    const Options &m_options;
    EventPump &m_pump;
    BuddyVoices &m_voices;
    text::ChatDictionaries m_dictionaries;
    SpokenMessages &m_messages;
    UtteranceSink &m_sink;
    LanguageVoices *m_languages = nullptr;
};

} // namespace monitor
} // namespace vocalia

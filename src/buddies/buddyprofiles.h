#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <deque>

namespace vocalia {

class PickListModel;

// One buddy's voice and what the reader has already seen from them.
struct BuddyProfile
{
    QString lastText; // the conversation text already read; never stored
    int32_t pitch = 0;
    int32_t speed = 0;
    bool muted = false;  // never stored
    QString voiceNumber; // 1-based voice number in decimal; "" for no voice
    // lastText holds what was seen, possibly nothing: an empty conversation
    // seen is not the same as one never seen. Never stored.
    bool seen = false;
};

// What the reader has seen of one conversation of a client that shows many
// conversations in one window, each with several senders. Never stored.
struct SeenConversation
{
    QString text;         // the view's text already read
    QString lastSender;   // who the last message read was from
    bool visited = false; // found in the pass going on
    int missedPasses = 0; // passes since it was last found
    qint64 textEnd = -1;  // where the window system's last read of it ended
};

// Those conversations by the reader's key, and whether a whole pass over the
// source has been made: conversations there at the first pass are old, ones
// that appear later are new.
struct ConversationMemory
{
    QHash<QString, SeenConversation> seen;
    QSet<QString> windows; // the reader's keys of the windows the last pass walked
    bool primed = false;

    void clear()
    {
        seen.clear();
        windows.clear();
        primed = false;
    }
};

// The senders' records, by source and sender: a sender keeps one record
// under a source whichever row of the buddy list shows them (and also while
// no row does). The table grows as senders come, each new record cleared.
class BuddyProfiles
{
public:
    // The record of sender under the source of that caption, made when
    // there is none yet. A record stays where it is for the whole run, also
    // when the table grows or is cleared: a reader holds one while events
    // run.
    BuddyProfile *of(const QString &source, const QString &sender);
    // The record if there is one; nullptr else.
    const BuddyProfile *find(const QString &source, const QString &sender) const;

    void clearAll();
    void clearLastTexts();

    // The conversations of such a client by the reader's key; emptied with
    // the last texts, so that a source chosen again starts unseen.
    ConversationMemory &conversations() { return m_conversations; }

private:
    std::deque<BuddyProfile> m_records;
    // By source, then by sender.
    QHash<QString, QHash<QString, BuddyProfile *>> m_bySender;
    ConversationMemory m_conversations;
};

// The letter a source's profiles are stored under (its descriptor's);
// empty for a caption that is no source.
QString sourceLetter(const QString &caption);

// Loads a stored "speed/pitch/voice name" into a record. A part that is not
// a number leaves its field as it was; the voice name, which may itself hold
// "/", is looked up in voiceList and leaves the voice as it was when no voice
// has that name. The record's lastText is emptied and it counts as unseen.
void parseBuddyVoice(BuddyProfile &profile, const QString &value, const PickListModel &voiceList);

// The stored form: speed + "/" + pitch + "/" + voice name.
QString buddyVoiceValue(int speed, int pitch, const QString &voiceName);

} // namespace vocalia

#pragma once

#include "monitor/messagehistory.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace vocalia {

class BuddyVoices;
class CurrentSource;
class SpeakRoutine;
struct Options;

namespace monitor {

// Where every source's messages go once the rules have let them through and
// made them speakable: the sender is named before them when the rules ask
// for it, they are spoken, and they are kept in the run's history.
class SpokenMessages
{
public:
    // After this long without a message the next one names its sender again.
    static constexpr qint64 QuietMs = 60'000;
    // Milliseconds from any fixed point, never going back.
    using Clock = std::function<qint64()>;
    // At most this many of a conversation's new messages are spoken after
    // the backlog rule has said how many came.
    static constexpr int BacklogSpoken = 3;

    SpokenMessages(const Options &options, const CurrentSource &source, const BuddyVoices &voices,
                   SpeakRoutine &speaker);

    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Speaks text (the message as the rules shape it) from sender in
    // conversation, waiting for it to end while events run. A text of no
    // sender (the clipboard's) is never announced.
    void speak(const QString &conversation, const QString &sender, const QString &text);
    // The words said before a message of sender, as the rules ask: empty
    // when the sender is not named this time. Notes the sender as the last.
    QString announcement(const QString &sender);

    // How many of count new messages in one conversation are spoken: all of
    // them, unless the backlog rule is on and there are more than it
    // allows; then how many came, and from whom (sender) or where (room,
    // for several senders), is said first and only the newest few follow.
    qsizetype spokenOfBacklog(qsizetype count, const QString &sender, const QString &room);

    MessageHistory &history() { return m_history; }

private:
    qint64 now() const { return m_clock ? m_clock() : m_elapsed.elapsed(); }

    const Options &m_options;
    const CurrentSource &m_source;
    const BuddyVoices &m_voices;
    SpeakRoutine &m_speaker;
    MessageHistory m_history;
    Clock m_clock;
    QElapsedTimer m_elapsed;
    QString m_lastSender;
    qint64 m_lastEndMs = 0;
};

} // namespace monitor
} // namespace vocalia

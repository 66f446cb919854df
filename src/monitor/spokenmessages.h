#pragma once

#include "monitor/messagehistory.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace vocalia {

class BuddyVoices;
class CurrentSource;
struct Options;

namespace monitor {

// What every source's messages become once the rules have let them through
// and made them speakable: the sender is named before them when the rules
// ask for it, and they are kept in the run's history.
class SpokenMessages
{
public:
    // After this long without a message the next one names its sender again.
    static constexpr qint64 QuietMs = 60'000;
    // Milliseconds from any fixed point, never going back.
    using Clock = std::function<qint64()>;
    SpokenMessages(const Options &options, const CurrentSource &source, const BuddyVoices &voices);

    void setClock(Clock clock) { m_clock = std::move(clock); }

    // What is said of text (the message as the rules shape it) from sender
    // in conversation of source, kept in the history as heard at time: the
    // sender's announcement and the text. A text of no sender (the
    // clipboard's) is never announced. source: empty for the current
    // source; time: invalid for now. Each text returned is followed by
    // spoken() once it has been said.
    QString heard(const QString &source, const QString &conversation, const QString &sender,
                  const QString &text, const QDateTime &time = {});
    // One of the texts heard() returned has been spoken (or stopped): the
    // quiet minute counts from the end of the last one, and not while any
    // is still waiting or being spoken.
    void spoken()
    {
        if (m_unspoken > 0)
            --m_unspoken;
        m_lastEndMs = now();
    }
    // The words said before a message of sender, as the rules ask: empty
    // when the sender is not named this time. Notes the sender as the last.
    QString announcement(const QString &sender);
    // The name the sender is announced by.
    QString spokenName(const QString &sender) const;

    MessageHistory &history() { return m_history; }

private:
    qint64 now() const { return m_clock ? m_clock() : m_elapsed.elapsed(); }

    const Options &m_options;
    const CurrentSource &m_source;
    const BuddyVoices &m_voices;
    MessageHistory m_history;
    Clock m_clock;
    QElapsedTimer m_elapsed;
    QString m_lastSender;
    qint64 m_lastEndMs = 0;
    // Texts heard() returned that are not spoken yet.
    int m_unspoken = 0;
};

} // namespace monitor
} // namespace vocalia

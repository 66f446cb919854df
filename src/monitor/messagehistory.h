#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <deque>
#include <optional>

namespace vocalia::monitor {

// One message as it was spoken.
struct HeardMessage
{
    QDateTime time;
    QString source;       // the source's caption, such as "Pidgin"
    QString conversation; // the conversation's or window's name
    QString sender;
    QString text; // what was said, the sender's announcement included
};

// The messages spoken in this run, oldest first, the newest Kept of them,
// and a place among them that Previous and Next move: at the newest after
// each new message.
class MessageHistory
{
public:
    static constexpr int Kept = 500;

    void add(HeardMessage message);
    qsizetype size() const { return static_cast<qsizetype>(m_messages.size()); }
    const HeardMessage &at(qsizetype i) const { return m_messages.at(static_cast<size_t>(i)); }

    // The message before or after the place, which moves to it; nothing at
    // either end (the place stays).
    const HeardMessage *previous();
    const HeardMessage *next();
    // The place: the index of the message last added or moved to; -1 while
    // nothing was spoken.
    qsizetype place() const { return m_place; }
    void setPlace(qsizetype i);

    // The indexes of the messages whose sender, conversation, source or
    // text holds every word of words (any letter case), oldest first; all of
    // them for no words.
    QList<qsizetype> search(const QString &words) const;

private:
    std::deque<HeardMessage> m_messages;
    qsizetype m_place = -1;
};

} // namespace vocalia::monitor

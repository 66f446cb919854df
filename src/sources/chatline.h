#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>

namespace vocalia {

// What one line of a chat client's conversation view says.
enum class LineKind {
    Message,      // sender said text
    Action,       // "/me": text is what the sender does ("waves")
    Notice,       // a notice from sender
    Arrival,      // sender came in; text is the announcement to speak
    Departure,    // sender went; text is the announcement to speak
    Continuation, // more of the message above: text is the whole line
    Other,        // the client's own remarks: connecting, topics, modes
};

struct ChatLine
{
    LineKind kind = LineKind::Other;
    QString sender;
    QString text;
    // A line of the history a client shows on opening a conversation: its
    // time stamp carries a date.
    bool history = false;

    bool operator==(const ChatLine &) const = default;
};

// Whether name is one of the user's own names (letter case ignored).
bool isOwnName(const QString &name, const QStringList &ownNames);

// Helpers the clients' line rules share.
namespace chatline {

// Longer than any name a client shows before a colon.
inline constexpr qsizetype MaxSenderLength = 80;

// Takes a leading "(…)" or "[…]" group holding a digit (a time stamp, maybe
// with a date) and the blanks after it off line; what it held, or nothing
// when there was none.
std::optional<QStringView> takeStamp(QStringView &line, QChar open, QChar close);

// The first word of text, and the rest after the blank that ends it.
std::pair<QStringView, QStringView> firstWord(QStringView text);

// "bob [~bob@host] entered the room." without the bracketed address, and
// with any reason in brackets at the end dropped: "bob left the room.".
QString announcement(QStringView sender, QStringView phrase);

// A client's small set-up file; empty when it is missing, unreadable or too
// big to be one.
QByteArray readSmallFile(const QString &path);

// Adds a name, its ends trimmed, unless it is empty or already there
// (letter case ignored).
void addName(QStringList &names, QString name);

} // namespace chatline
} // namespace vocalia

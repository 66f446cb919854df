#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace vocalia::monitor {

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

// Pidgin's lines: "(01:42:56) alice: hello", "(01:32:42) ***bob waves",
// "(01:33:00) bob: (notice) text", "(01:34:10) bob [~bob@host] entered the
// room.", "(01:35:00) bob left the room (quit: "bye").". The time stamp may
// carry a date or AM/PM. A line without one continues the message above.
ChatLine parsePidginLine(QStringView line);

// Konversation's lines: "[01:36] <bob> hello", "[01:36] * bob waves",
// "[01:36] [Notice] -bob- text", "[01:36] --> bob (~bob@host) has joined
// this channel.", "[01:36] <-- bob (~bob@host) has left this server.", and
// the history it shows on opening a conversation ("[Wednesday, 16 December
// 2026] [10:20:53 UTC]<bob> hello", "|Join| ..."). Time stamps are optional.
ChatLine parseKonversationLine(QStringView line);

// Whether name is one of the user's own names (letter case ignored).
bool isOwnName(const QString &name, const QStringList &ownNames);

// The user's own names as the clients are set up: the account names in
// Pidgin's accounts.xml (an IRC account "alice@irc.example.org" chats as
// "alice"; an alias counts too) and the nicknames of Konversation's
// identities in its konversationrc. Files that are missing or unreadable
// give nothing; nothing is written.
QStringList pidginOwnNames(const QString &accountsXmlPath);
QStringList konversationOwnNames(const QString &konversationrcPath);

} // namespace vocalia::monitor

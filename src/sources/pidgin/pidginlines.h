#pragma once

#include "sources/chatline.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace vocalia {

// Pidgin's lines: "(01:42:56) alice: hello", "(01:32:42) ***bob waves",
// "(01:33:00) bob: (notice) text", "(01:34:10) bob [~bob@host] entered the
// room.", "(01:35:00) bob left the room (quit: "bye").". The time stamp may
// carry a date or AM/PM. A line without one continues the message above.
ChatLine parsePidginLine(QStringView line);

// The user's own names as Pidgin is set up: the account names in its
// accounts.xml (an IRC account "alice@irc.example.org" chats as "alice"; an
// alias counts too). A file that is missing or unreadable gives nothing;
// nothing is written.
QStringList pidginOwnNames(const QString &accountsXmlPath);

} // namespace vocalia

#pragma once

#include "sources/chatline.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace vocalia {

// Konversation's lines: "[01:36] <bob> hello", "[01:36] * bob waves",
// "[01:36] [Notice] -bob- text", "[01:36] --> bob (~bob@host) has joined
// this channel.", "[01:36] <-- bob (~bob@host) has left this server.", and
// the history it shows on opening a conversation ("[Wednesday, 16 December
// 2026] [10:20:53 UTC]<bob> hello", "|Join| ..."). Time stamps are optional.
ChatLine parseKonversationLine(QStringView line);

// The user's own names as Konversation is set up: the nicknames of the
// identities in its konversationrc. A file that is missing or unreadable
// gives nothing; nothing is written.
QStringList konversationOwnNames(const QString &konversationrcPath);

} // namespace vocalia

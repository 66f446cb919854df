#pragma once

#include "text/yieldhooks.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace vocalia {

// The AOL client's conversation text is HTML, a message to a line ending in
// "<BR>". These rules serve its instant messages and its chat rooms alike.

// Cuts a conversation's HTML down to the conversation: everything from
// endMarker on goes, then the closing tags at the end. No value when the
// text has no end marker yet (the window is still being built). Lets events
// run once.
std::optional<QString> trimAolConversation(const QString &text, QStringView endMarker,
                                           const text::YieldHooks &hooks);

// Cuts newly arrived text into one piece per message. oneToOne: an instant
// message window, where the user's own lines (labelled with ownScreenName)
// are left out and sender's label is cut off; else a chat room, where
// everything before the first ": " goes. Arrivals and departures are kept
// when announce is 1.
void splitAolLines(const QString &text, bool oneToOne, const QString &sender, const QString &ownScreenName,
                   int announce, const text::YieldHooks &hooks, QStringList &pieces);

} // namespace vocalia

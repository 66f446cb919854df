#pragma once

#include "base/windowsystem.h"
#include "text/chatdictionaries.h"
#include "text/yieldhooks.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vocalia {
class EventPump;
struct ReadingRules;
struct RunState;
} // namespace vocalia

namespace vocalia::monitor {

// Cuts a conversation window's text down to the conversation, by the rules
// of the client whose windows are of that class. No value when the text is
// not whole yet (the window is still being built) or the client has no such
// rule.
std::optional<QString> trimConversation(const QString &text, const QString &windowClass,
                                        const RunState &state, EventPump &pump);

// Cuts newly arrived conversation text into one piece per message by the
// rules of the client whose windows are of that class, without the user's
// own lines, the client's notices and the senders' names; chat room
// arrivals are kept when announce is 1. Nothing for a class no client has.
QStringList splitNewText(const QString &windowClass, const QString &newText, const QString &sender,
                         const QString &ownScreenName, int announce, const RunState &state, EventPump &pump);
// The same, appending the pieces to pieces.
void splitNewText(const QString &windowClass, const QString &newText, const QString &sender,
                  const QString &ownScreenName, int announce, const RunState &state, EventPump &pump,
                  QStringList &pieces);

// What is spoken of one piece: its markup cut out and its ends trimmed, the
// speakable text of that, and the markup cut out again, as a translation
// may bring some.
QString speakablePiece(const QString &piece, const text::ChatDictionaries &dictionaries, bool acronymsOn,
                       const text::YieldHooks &hooks);
// The first step of that: the piece with its markup cut out and its ends
// trimmed, as the reading rules judge it.
QString plainPiece(const QString &piece, const text::YieldHooks &hooks);
// The rest: the speakable text of a plain piece, its markup cut out again,
// shaped by the reading rules (english: as text::speakableText).
QString spokenPiece(const QString &plain, const ReadingRules &rules,
                    const text::ChatDictionaries &dictionaries, bool acronymsOn,
                    const text::YieldHooks &hooks, bool english = true);

// A text control's whole text (of a longer one, its last
// WindowSystem::LongestText characters); empty when it has none or is gone.
QString controlText(const WindowSystem &windows, WindowHandle control);

// What text holds after seen, an earlier read of the same control: all of
// it when it no longer holds seen (cleared or cut by the client). A text
// read as the end of a longer one (endOnly) that begins inside seen only
// moved on: what follows seen there is new.
QStringView textAfterSeen(QStringView text, QStringView seen, bool endOnly);

// The text rules' hooks on the program's run state and event pump.
text::YieldHooks yieldHooks(const RunState &state, EventPump &pump);

} // namespace vocalia::monitor

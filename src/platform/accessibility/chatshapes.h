#pragma once

#include "base/chatwatch.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace vocalia {

// One accessible object of a chat program as read off the bus, with the
// children read with it.
struct AccessibleNode
{
    // Its object path in its program: what tells two objects apart.
    QString path;
    // The role's name as the accessibility bus spells it ("section",
    // "push button", "document web").
    QString role;
    QString name;
    // Its text, one U+FFFC (object replacement character) where each
    // embedded child stands; empty without a text.
    QString text;
    QMap<QString, QString> attributes;
    // State names ("busy", "multi-line", "editable").
    QStringList states;
    QList<AccessibleNode> children;

    bool hasState(const QString &state) const { return states.contains(state); }
    QString attribute(const QString &key) const { return attributes.value(key); }
};

namespace chatshapes {

// What a row of a live list says.
struct Row
{
    enum class Kind { Message, Marker, Typing, Empty };
    Kind kind = Kind::Empty;
    QString sender;
    QString body;
};

// The live lists: an object marked live (polite or assertive) or a log by
// role or markup. insideLive: its parent is marked live already (it is a
// row or a part of one, not a list).
bool isLiveList(const AccessibleNode &node, bool insideLive = false);
// Marked live at all, as every part of a live region is.
bool isMarkedLive(const AccessibleNode &node);
// A read-only text of many lines a program writes to (a room's log, a
// terminal).
bool isGrowingLog(const AccessibleNode &node);
// A chat list's row: a list item with a name and labels.
bool isChatListRow(const AccessibleNode &node);

// The whole text an object shows, its children's texts where they stand.
QString flattened(const AccessibleNode &node);
// Reads one row of a live list: who said it and what, or that it is a
// marker ("New messages", a date) or someone typing.
Row readRow(const AccessibleNode &row);

// What one chat list row shows: its name, the newest message and who
// wrote it (when it shows a "bob: " prefix).
struct ChatListRow
{
    QString name;
    QString sender;
    QString message;
};
std::optional<ChatListRow> readChatListRow(const AccessibleNode &row);

// The lines added to a growing log between seen and now, whole lines only:
// a text that grew at its end gives what was added; a text scrolled
// (a terminal drops lines at its top) gives the lines after those seen
// before; a text cleared and written again gives what is new after the
// clearing. told: how much of now's lines counts as taken (what is given
// here ends a line).
QString addedLines(const QString &seen, const QString &now, QString *told);
// The most lines a text cleared and written again may tell.
inline constexpr int ClearedLinesTold = 3;
// How many lines at the end of a text are compared when it did not just
// grow (a terminal's screen is shorter).
inline constexpr int ComparedLines = 400;

} // namespace chatshapes

} // namespace vocalia

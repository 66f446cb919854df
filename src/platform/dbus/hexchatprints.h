#pragma once

#include "base/chatwatch.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace vocalia {

// What HexChat's remote interface tells of a line, before the watch asks
// anything: the print events it hooks and how each one's words become an
// arrival. HexChat hands each event's words as its text events name them:
// $1 the nick, $2 the message or the action's deed, then the mode and the
// like, which are not needed.
namespace hexchat {

// How the conversation of an event is found.
enum class Place {
    Context, // the tab it was printed in: a channel, or a dialog for own lines
    Sender,  // a private line: the partner, who is the sender
};

struct PrintEvent
{
    QStringView name; // the event's name, as HookPrint takes it
    bool action = false;
    bool own = false;
    Place place = Place::Context;
};

// The events hooked: channel lines and actions (with or without the
// user's name in them), private lines and actions (in a dialog or in the
// tab in front), and the user's own lines and actions.
const QList<PrintEvent> &printEvents();

// The text without IRC's format codes as HexChat keeps them: bold (0x02),
// colour (0x03 with up to two digits, a comma and up to two more), hex
// colour (0x04 with six hex digits, a comma and six more), monospace
// (0x11), reverse (0x16), italic (0x1D), strike-through (0x1E), underline
// (0x1F), reset (0x0F), and HexChat's hidden-text mark (0x08).
QString withoutFormatCodes(QStringView text);

// The arrival an event's words make; nothing when the words do not make
// one (no nick, nothing said). conversation is the context's channel for
// events placed there; the words' own partner for private ones.
std::optional<ChatArrival> arrivalOf(const PrintEvent &event, const QStringList &words,
                                     const QString &conversation, qint64 receivedMs);

} // namespace hexchat

} // namespace vocalia

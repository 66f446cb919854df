#pragma once

#include "sources/chatline.h"

#include <QString>
#include <QStringView>

namespace vocalia {

// One line of a chat program's growing conversation text (a room's log, a
// terminal's screen), as far as its shape tells. Programs whose lines are
// known are read by their own rule:
//   Polari            "bob\tHello", "\tmore from bob"
//   irssi, weechat    "12:34 <@bob> Hello", "12:34  * bob waves",
//                     "12:34 -!- bob [~b@host] has joined #room",
//                     "12:34:56 bob | Hello" (weechat's bars cut off)
// any other: the text before the first tab, or before the first ": " of a
// short first part, is the sender; a line without either is the client's
// own remark, never a message.
ChatLine parsePolariLine(QStringView line);
ChatLine parseGrowingLogLine(QStringView line);

// The rule for the lines of a program, by its name as it gives it on the
// accessibility bus (any letter case).
using LineRule = ChatLine (*)(QStringView line);
LineRule growingLogRule(QStringView program);

} // namespace vocalia

#pragma once

#include "base/readingrules.h"

#include <QString>

namespace vocalia::text {

// The text with its emoji spoken by name or dropped; unchanged with
// EmojiReading::Engine.
//
// An emoji is a character with the Emoji_Presentation or the
// Extended_Pictographic property (so not the digits, '#' and '*', which
// have only the Emoji property). It is spoken by its Unicode name in lower
// case ("grinning face"), apart from the words around it. What only changes
// its look goes with it unspoken: variation selectors, skin tones, tags and
// the keycap mark. A sequence joined by zero-width joiners is spoken as
// the names of its parts one after another ("man personal computer"), and
// a pair of regional indicators as "flag" and its two letters. The same
// emoji several times in a row is named once, followed by "times N".
// Dropped, an emoji leaves a blank where it kept two words apart.
QString speakEmoji(const QString &text, EmojiReading reading);

} // namespace vocalia::text

#pragma once

#include "base/readingrules.h"

#include <QString>

namespace vocalia::text {

// What the reading rules decide and change of a chat message. Every source
// goes through them: the decision on the message as the sender wrote it
// (its markup cut out), before the dictionaries; the shaping on the text
// that is about to be spoken, after them, so that the dictionaries see the
// words as they were typed.

// True when the sender is one of the ignored names.
bool ignoresSender(const ReadingRules &rules, const QString &sender);
// True when the message of that sender is to be spoken: the sender is not
// ignored, the message is no bot command, the ignore pattern does not
// match it and, when only mentions are read, it mentions one. A pattern
// that gives up on its bound matches nothing (logged once).
bool letsThrough(const ReadingRules &rules, const QString &sender, const QString &message);

// Emoji as the rules read them, then the repeats squeezed, then the length
// cut; the text itself when none of these rules is on.
QString shapeForSpeech(const ReadingRules &rules, const QString &text);

// A run of more than three of one character becomes three ("nooooo" gives
// "nooo"), and a word said more than three times in a row (any letter
// case) is said three times. Digits are left alone: they are numbers.
QString squeezeRepeats(const QString &text);

// A text longer than maxLength characters is cut after its last whole word
// within the limit (at the limit when the first word alone is longer) and
// followed by "message shortened".
QString shortenMessage(const QString &text, int maxLength);

} // namespace vocalia::text

#pragma once

#include "base/languageguesser.h"

namespace vocalia {

// The language guess of CLD2, the compact language detector: n-gram tables
// for some eighty languages, built into the library, a few microseconds per
// chat line and no state, so one guesser serves the whole program.
// Taken over libexttextcat for short chat lines (tests/text/data/
// chatlanguages.tsv, 309 lines in eleven languages): of the 248 lines of 20
// characters or more CLD2 tells 99.6 % right and calls 247 reliable, all
// of them right; libexttextcat tells 81.5 % right, and of the 157 it gives
// one answer for, 8 are wrong. CLD2 takes 1.6 us a line, libexttextcat 140.
// Before CLD2, a look at the words (CommonEnglish) tells a line of common
// English words in some 0.05 us: that is most chat, on which CLD2 alone
// adds a third to the way from a message to its speakable text.
class Cld2LanguageGuesser : public LanguageGuesser
{
public:
    Cld2LanguageGuesser();
    LanguageGuess guess(const QString &text) const override;
    // CLD2's guess alone, without the look at the words first.
    static LanguageGuess ngramGuess(const QString &text);
};

} // namespace vocalia

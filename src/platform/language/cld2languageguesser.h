#pragma once

#include "base/languageguesser.h"

namespace vocalia {

// The language guess of CLD2, the compact language detector: n-gram tables
// for some eighty languages, built into the library, a few microseconds per
// chat line and no state, so one guesser serves the whole program.
class Cld2LanguageGuesser : public LanguageGuesser
{
public:
    LanguageGuess guess(const QString &text) const override;
};

} // namespace vocalia

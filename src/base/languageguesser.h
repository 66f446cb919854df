#pragma once

#include <QString>

namespace vocalia {

// What a text's language is taken to be, and how sure the guess is.
struct LanguageGuess
{
    // A language tag as the speech engines take it ("de", "pt", "zh-hant");
    // empty when nothing was recognised.
    QString language;
    // From 0 (a blind guess, or none) to 100 (the whole text is plainly
    // in that language).
    int confidence = 0;
};

// Guesses the language chat text is written in. Answers for any text,
// binary noise included, and quickly: it is asked once per message.
class LanguageGuesser
{
public:
    virtual ~LanguageGuesser() = default;
    virtual LanguageGuess guess(const QString &text) const = 0;
};

} // namespace vocalia

#pragma once

#include "base/languageguesser.h"

#include <QHash>
#include <QStringList>

namespace vocalia::test {

// A language guesser that answers what it is told for each text, and
// nothing for any other; it keeps the texts it was asked about.
class ScriptedLanguageGuesser : public LanguageGuesser
{
public:
    LanguageGuess guess(const QString &text) const override
    {
        asked << text;
        return answers.value(text);
    }
    void answer(const QString &text, const QString &language, int confidence)
    {
        answers.insert(text, {language, confidence});
    }

    QHash<QString, LanguageGuess> answers;
    mutable QStringList asked;
};

} // namespace vocalia::test

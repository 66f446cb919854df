#pragma once

#include "base/languageguesser.h"

#include <QStringView>

namespace vocalia {

// A quick look at a chat line before the n-gram guess: a line of ASCII
// words that are nearly all everyday English, some of them English only,
// is English. Most chat is in short lines of common words, and this settles
// them in a fraction of the n-gram guess's time; anything else (a letter
// outside ASCII, too many words not in the table, too few words to go by,
// only words other languages use as much) is left to the n-gram guess.
class CommonEnglish
{
public:
    // So many known words at least...
    static constexpr int FewestKnown = 3;
    // ...of which so many are English only...
    static constexpr int FewestEnglishOnly = 2;
    // ...and at most one word in five not in the table (a name, a typing
    // slip, a word the table lacks).
    static constexpr int KnownPerUnknown = 4;

    enum class Word { Unknown, Shared, EnglishOnly };

    // English, as sure as the share of its words in the table, when text is
    // plainly English; no language when this look cannot tell.
    static LanguageGuess guess(QStringView text);

    // What the table says of word (lower case ASCII, apostrophes as "'").
    static Word lookUp(QStringView word);

    // The table: words separated by white space, those of English alone and
    // those other languages' chat shares.
    static const char *const Words;
    static const char *const SharedWords;
};

} // namespace vocalia

#pragma once

#include "text/dictionarystore.h"

namespace vocalia::text {

enum class Dictionary { Acronyms, Translations };

// The program's two dictionaries: the acronyms and the translation
// dictionary in use.
struct ChatDictionaries
{
    const DictionaryStore &acronyms;
    const DictionaryStore &translations;

    const RewriteDictionary &rewriteDictionary(Dictionary which) const
    {
        return (which == Dictionary::Acronyms ? acronyms : translations).rewriteDictionary();
    }
};

} // namespace vocalia::text

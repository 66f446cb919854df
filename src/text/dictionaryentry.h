#pragma once

#include <QString>

namespace vocalia::text {

// One entry of a dictionary: the Word/Phrase to look for ("*" makes it a
// substring entry) and the translation put in its place.
struct DictionaryEntry
{
    QString word;
    QString translation; // inserted with its own letter case

    friend bool operator==(const DictionaryEntry &, const DictionaryEntry &) = default;
};

} // namespace vocalia::text

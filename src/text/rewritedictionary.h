#pragma once

#include "text/dictionaryentry.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace vocalia::text {

// A dictionary made ready for rewriteText: its entries in list order, each
// with the upper-cased search texts and a cheap filter, so that a line is
// compared with a whole dictionary without upper-casing it once per entry.
class RewriteDictionary
{
public:
    RewriteDictionary() = default;
    explicit RewriteDictionary(const QList<DictionaryEntry> &entries);

    qsizetype count() const { return static_cast<qsizetype>(m_rules.size()); }

    // Applies every entry in order, each to the text the earlier ones left.
    // The text is expected upper-cased and trimmed already.
    //
    // Entries that feed one another (a translation holding its own search
    // text, or a later entry's, more than once) grow the text exponentially;
    // a few dozen such lines reach gigabytes. So a replacement that would
    // make the text longer than GrowthLimit times its length on arrival, or
    // than MinimumLengthLimit characters where that is more, is not made:
    // that entry then changes nothing.
    QString apply(const QString &text) const;

    static constexpr qsizetype GrowthLimit = 16;
    static constexpr qsizetype MinimumLengthLimit = 65536;

private:
    enum class Kind { Inert, Substring, Word };
    struct Rule
    {
        Kind kind = Kind::Inert;
        QString upperFind;    // substring: the part after "*"; word: the whole word
        QString upperTrimmed; // word: without the spaces at its ends
        QString spaced;       // word: " " + word
        QString spacedBoth;   // word: " " + word + " "
        QString translation;
        qsizetype wordLength = 0;
        std::vector<uint16_t> findKeys; // filter keys of upperFind (substring entries)
        std::vector<uint16_t> bothKeys; // filter keys of spacedBoth (word entries)
    };

    std::vector<Rule> m_rules;
};

} // namespace vocalia::text

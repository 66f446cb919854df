#pragma once

#include <QStringView>

namespace vocalia {

// One character of a text and how many UTF-16 units it takes; a lone
// surrogate counts as a character of its own.
struct CodePoint
{
    char32_t value;
    qsizetype width;
};

inline CodePoint codePointAt(QStringView text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(i + 1)), 2};
    return {c.unicode(), 1};
}

} // namespace vocalia

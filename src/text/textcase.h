#pragma once

#include <QString>
#include <QStringView>

namespace vocalia::text {

// Upper case for the text rules. Each character keeps its place (no "SS"
// for a sharp s), so positions found in the upper-cased text hold in the
// original: the rewriting rules compare positions with lengths.
QString upperCase(QStringView text);

// The text without the spaces (U+0020 only) at its ends.
QStringView trimSpaces(QStringView text);

// Replaces every occurrence of find by replacement, comparing without
// regard to case: occurrences of upperCase(find) in upperCase(text), taken
// left to right without overlap. An empty find changes nothing.
QString replaceIgnoringCase(const QString &text, QStringView find, QStringView replacement);
// The same with the upper-cased forms already at hand.
QString replaceIgnoringCase(const QString &text, QStringView upperText, QStringView upperFind,
                            QStringView replacement);

// Replaces every occurrence of find, letter case counting.
QString replaceExact(const QString &text, QStringView find, QStringView replacement);

} // namespace vocalia::text

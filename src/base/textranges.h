#pragma once

#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

namespace vocalia {

// What a text control holds now, for a caller that read it before.
struct TextSince
{
    QString text;       // only what was added when grown, otherwise the whole text
    bool grown = false; // the control still holds what was seen, with text after it
    qint64 end = -1;    // where what was read ends: handed back at the next read
};

// How a text's offsets count: in characters (code points, as the
// accessibility bus says they should), or in UTF-16 units (as Qt programs
// count them). The two differ only past characters beyond 16 bits.
enum class TextUnits { CodePoints, Utf16 };

// A text that is read in ranges, each range a call of its own.
class RangedText
{
public:
    virtual ~RangedText() = default;
    // How this text's offsets count, as far as is known: reads correct it
    // when a range comes back the length the other way counts.
    TextUnits units = TextUnits::CodePoints;
    virtual std::optional<qint64> characterCount() = 0;
    // Characters [start, end), end -1 for the end of the text; fewer when
    // the text ends sooner.
    virtual std::optional<QString> characters(qint64 start, qint64 end) = 0;
};

// How long texts are read: ranges start at firstRange characters and grow
// (up to longestRange) while they come back quickly, and shrink when one is
// slow, so that each call stays well inside its time-out on a busy machine.
struct RangeReading
{
    qint64 firstRange = 32 * 1024;
    qint64 longestRange = 256 * 1024;
    std::chrono::milliseconds quick{30};
    std::chrono::milliseconds slow{120};
};

// The characters of text from start to its end, range by range, where count
// is the length it gave; nothing when a range cannot be read. The last range
// reads to the end of the text, so a count that says too little loses
// nothing; one that says too much ends at the first short range.
std::optional<QString> readRanges(RangedText &text, qint64 start, qint64 count, const RangeReading &how = {});

// The number of characters (code points) in text.
qint64 characterCount(QStringView text);
// The length of text counted in those units.
qint64 lengthIn(QStringView text, TextUnits units);

// Where the last lines of seen start that readTextSince() looks for: only
// they matter to it (and seen cut there starts there again).
qsizetype seenTailStart(QStringView seen);

// What text holds now for a caller that saw seen there, ending at seenEnd
// (the end of the last read; -1 when there was none). When the last lines of
// seen still stand where they ended, only they and the characters after them
// are read, in one call (grown); otherwise the count and the whole text in
// ranges, or its last mostCharacters when it is longer. Empty and not grown
// when the text cannot be read.
TextSince readTextSince(RangedText &text, const QString &seen, qint64 seenEnd, qint64 mostCharacters,
                        const RangeReading &how = {});

} // namespace vocalia

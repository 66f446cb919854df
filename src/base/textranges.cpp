#include "base/textranges.h"

#include <QElapsedTimer>

#include <algorithm>

namespace vocalia {

namespace {

// The lines of seen compared with the text before only what follows them is
// read: as many as the whole-text comparison anchors on, within a bound.
constexpr int TailLines = 3;
constexpr qsizetype LongestTail = 4096;

} // namespace

// Where seen's last TailLines lines start (a line break at its very end
// belongs to the last line), moved off the middle of a surrogate pair.
qsizetype seenTailStart(QStringView seen)
{
    qsizetype at = seen.size();
    if (at > 0 && seen.at(at - 1) == u'\n')
        --at;
    for (int lines = 0; lines < TailLines && at > 0; ++lines) {
        const qsizetype lineBreak = seen.first(at).lastIndexOf(u'\n');
        at = lineBreak < 0 ? 0 : lineBreak;
    }
    at = std::max(at, seen.size() - LongestTail);
    if (at > 0 && at < seen.size() && seen.at(at).isLowSurrogate() && seen.at(at - 1).isHighSurrogate())
        ++at;
    return at;
}

qint64 characterCount(QStringView text)
{
    qint64 pairs = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate()) {
            ++pairs;
            ++i;
        }
    }
    return text.size() - pairs;
}

qint64 lengthIn(QStringView text, TextUnits units)
{
    return units == TextUnits::Utf16 ? text.size() : characterCount(text);
}

namespace {

// Whether part, read for length units, counts that length the other way:
// then the text's offsets count the other way.
void correctUnits(RangedText &text, QStringView part, qint64 length)
{
    const TextUnits other = text.units == TextUnits::Utf16 ? TextUnits::CodePoints : TextUnits::Utf16;
    if (lengthIn(part, text.units) != length && lengthIn(part, other) == length)
        text.units = other;
}

} // namespace

std::optional<QString> readRanges(RangedText &text, qint64 start, qint64 count, const RangeReading &how)
{
    QString read;
    qint64 range = std::max<qint64>(how.firstRange, 1);
    QElapsedTimer timer;
    for (qint64 at = std::max<qint64>(start, 0);;) {
        const bool last = at + range >= count;
        qint64 until = last ? -1 : at + range;
        timer.start();
        std::optional<QString> part = text.characters(at, until);
        if (!part)
            return std::nullopt;
        const qint64 took = timer.elapsed();
        read += *part;
        correctUnits(text, *part, last ? count - at : until - at);
        // The text ends here (or sooner than it said, or shrank meanwhile).
        if (last || lengthIn(*part, text.units) < until - at)
            break;
        // Counted in UTF-16 units, a range may end between the two halves of
        // a character beyond 16 bits; each half comes as a stand-in ('?').
        // That character is read again, whole, with the next range. (Two
        // units across the end that give one character also show that the
        // text counts UTF-16 units.)
        if (text.units == TextUnits::Utf16 || read.endsWith(u'?')) {
            const std::optional<QString> across = text.characters(until - 1, until + 1);
            if (across && across->size() == 2 && across->at(0).isHighSurrogate() &&
                across->at(1).isLowSurrogate()) {
                text.units = TextUnits::Utf16;
                read.chop(1);
                --until;
            }
        }
        at = until;
        if (took < how.quick.count())
            range = std::min(range * 2, std::max<qint64>(how.longestRange, 1));
        else if (took > how.slow.count())
            range = std::max<qint64>(range / 2, 1024);
    }
    return read;
}

TextSince readTextSince(RangedText &text, const QString &seen, qint64 seenEnd, qint64 mostCharacters,
                        const RangeReading &how)
{
    // One call for what a pass mostly finds: seen's last lines where they
    // ended and what came after them, to the end of the text. Not a count
    // but the text decides whether seen still stands (a count may say too
    // little), and what comes after is seldom more than a few lines.
    if (seenEnd >= 0 && !seen.isEmpty()) {
        const QStringView tail = QStringView(seen).sliced(seenTailStart(seen));
        const qint64 tailStartsAt = seenEnd - lengthIn(tail, text.units);
        if (tailStartsAt >= 0) {
            std::optional<QString> stands = text.characters(tailStartsAt, -1);
            if (!stands)
                return {};
            if (stands->startsWith(tail)) {
                // Characters beyond 16 bits are where the two ways of
                // counting part: the count tells which one the text uses,
                // so that the end handed back is where the text ends.
                if (characterCount(*stands) != stands->size()) {
                    if (const std::optional<qint64> count = text.characterCount())
                        correctUnits(text, *stands, *count - tailStartsAt);
                }
                QString added = stands->sliced(tail.size());
                const qint64 end = tailStartsAt + lengthIn(*stands, text.units);
                return {std::move(added), true, end};
            }
        }
    }
    const std::optional<qint64> count = text.characterCount();
    if (!count)
        return {};
    const qint64 start = std::max<qint64>(0, *count - std::max<qint64>(mostCharacters, 0));
    std::optional<QString> whole = readRanges(text, start, *count, how);
    if (!whole)
        return {};
    const qint64 end = start + lengthIn(*whole, text.units);
    return {std::move(*whole), false, end};
}

} // namespace vocalia

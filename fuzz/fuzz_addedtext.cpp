#include "fuzzinput.h"

#include "base/textranges.h"
#include "monitor/chatviewreader.h"

#include <algorithm>

using namespace vocalia;

namespace {

// A conversation view's text read in ranges, counted in code points or, as
// Qt programs do, in UTF-16 units (a range that cuts a character beyond 16
// bits in two gives a '?' for each half).
class ViewText : public RangedText
{
public:
    ViewText(TextUnits counted, TextUnits believed) : m_counted(counted) { units = believed; }
    QString now;

    std::optional<qint64> characterCount() override { return lengthIn(now, m_counted); }
    std::optional<QString> characters(qint64 start, qint64 end) override
    {
        if (m_counted == TextUnits::Utf16) {
            start = std::clamp<qint64>(start, 0, now.size());
            end = end < 0 ? now.size() : std::clamp<qint64>(end, start, now.size());
            QString part = now.sliced(start, end - start);
            if (!part.isEmpty() && part.front().isLowSurrogate())
                part.front() = u'?';
            if (!part.isEmpty() && part.back().isHighSurrogate())
                part.back() = u'?';
            return part;
        }
        const QList<uint> points = now.toUcs4();
        start = std::clamp<qint64>(start, 0, points.size());
        end = end < 0 ? points.size() : std::clamp<qint64>(end, start, points.size());
        // Character by character: QString::fromUcs4 would drop a U+FEFF
        // that starts a range.
        QString part;
        for (qint64 i = start; i < end; ++i)
            part += QChar::fromUcs4(points.at(i));
        return part;
    }

private:
    TextUnits m_counted;
};

// Valid UTF-16, as a view holds it: a lone surrogate becomes U+FFFD.
QString wellFormed(const QString &text)
{
    return QString::fromUtf8(text.toUtf8());
}

// Whether read is the end of text. Read from a place inside a character
// beyond 16 bits, the end of a long text starts with a stand-in for its
// second half.
bool isEndOf(const QString &text, const QString &read)
{
    // (Qt has no text end with an empty one when it is null.)
    return read.isEmpty() || text.endsWith(read) ||
           (read.startsWith(u'?') && text.endsWith(QStringView(read).sliced(1)));
}

void checkWholeTextComparison(const QString &seen, const QString &now)
{
    const QString arrived = monitor::arrivedText(seen, now);
    fuzz::Expect(arrived.isEmpty() || now.endsWith(arrived), "what arrived ends the text");
    if (now.startsWith(seen))
        fuzz::Expect(arrived == now.sliced(seen.size()), "a text that grew gives what was added");
}

} // namespace

// The first byte picks how the view counts, how the reader thinks it counts,
// the ranges' length and whether the text grew; the text holds the text
// before and after (or what was added), apart at U+001E.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    const bool grows = pick & 2;
    const QStringList parts = fuzz::PartsOf(wellFormed(fuzz::TextFrom(data, size)), 2);
    const QString before = parts.at(0);
    const QString after = grows ? before + parts.at(1) : parts.at(1);
    checkWholeTextComparison(before, after);

    const TextUnits counted = pick & 4 ? TextUnits::Utf16 : TextUnits::CodePoints;
    ViewText view(counted, pick & 8 ? TextUnits::Utf16 : TextUnits::CodePoints);
    RangeReading how;
    how.firstRange = std::array<qint64, 4>{1, 2, 16, 32 * 1024}[(pick >> 4) % 4];
    const qint64 most = pick & 64 ? 1 + (pick >> 7) * 40 : qint64(1) << 40;
    const bool whole = most > after.size() && most > before.size();

    view.now = before;
    const TextSince first = readTextSince(view, QString(), -1, most, how);
    fuzz::Expect(!first.grown, "a first read reads the whole text");
    fuzz::Expect(isEndOf(before, first.text), "a first read gives the end of the text");
    if (whole) {
        fuzz::Expect(first.text == before, "a first read gives the whole text");
        fuzz::Expect(first.end == lengthIn(before, counted), "a first read ends at the end");
    }

    view.now = after;
    const TextSince second = readTextSince(view, first.text, first.end, most, how);
    const QString tail = first.text.sliced(seenTailStart(first.text));
    if (second.grown)
        fuzz::Expect(isEndOf(after, tail + second.text), "what was added follows the last lines seen");
    else
        fuzz::Expect(isEndOf(after, second.text), "a text read again gives its end");
    if (whole && after.startsWith(before)) {
        fuzz::Expect(!before.isEmpty() == second.grown, "a text that grew is read as grown");
        fuzz::Expect(second.grown ? before + second.text == after : second.text == after,
                     "the text before and what was added make the text after");
        fuzz::Expect(second.end == lengthIn(after, counted), "a read ends at the end");
    }
    return 0;
}

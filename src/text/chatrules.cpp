#include "text/chatrules.h"

#include "base/codepoint.h"
#include "base/transcript.h"
#include "text/emojispeech.h"

namespace vocalia::text {

namespace {

constexpr int MostRepeats = 3;
constexpr QStringView Shortened = u" message shortened";

// The first character that is not blank; 0 for a blank text.
char32_t firstNonBlank(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isSpace())
            return codePointAt(text, i).value;
    }
    return 0;
}

bool matchesIgnorePattern(const ReadingRules &rules, const QString &message)
{
    const MessagePattern::Match match = rules.ignorePattern.match(message);
    if (match == MessagePattern::Match::GaveUp) {
        // The match gave up on its bound: the message is spoken.
        if (!rules.matchGaveUpNoted) {
            rules.matchGaveUpNoted = true;
            Transcript::instance().note(
                QStringLiteral("The ignore pattern takes too long on some messages; they are spoken."));
        }
        return false;
    }
    return match == MessagePattern::Match::Yes;
}

// A text made of pieces of another in order, copied only from the first
// piece left out on, so that a text with nothing to leave out costs nothing.
class Pieces
{
public:
    explicit Pieces(const QString &source) : m_source(source) {}
    void keep(qsizetype from, qsizetype length)
    {
        if (m_copying)
            m_out += QStringView(m_source).sliced(from, length);
    }
    void leaveOut(qsizetype from)
    {
        if (m_copying)
            return;
        m_copying = true;
        m_out.reserve(m_source.size());
        m_out += QStringView(m_source).first(from);
    }
    QString result() const { return m_copying ? m_out : m_source; }

private:
    const QString &m_source;
    QString m_out;
    bool m_copying = false;
};

// False when there is surely nothing to squeeze: no UTF-16 unit stands
// more than three times in a row, the text holds no surrogates and no more
// than three words of one size follow each other. Most messages are told
// so by this one scan.
bool mayNeedSqueezing(QStringView text)
{
    int sameUnits = 0;
    char16_t lastUnit = 0;
    int sameSizedWords = 0;
    qsizetype wordSize = 0;
    qsizetype previousWordSize = -1;
    const auto wordEnds = [&] {
        sameSizedWords = wordSize == previousWordSize ? sameSizedWords + 1 : 1;
        previousWordSize = wordSize;
        wordSize = 0;
        return sameSizedWords > MostRepeats;
    };
    for (const QChar c : text) {
        if (c.isSurrogate())
            return true;
        sameUnits = sameUnits > 0 && c.unicode() == lastUnit ? sameUnits + 1 : 1;
        lastUnit = c.unicode();
        if (sameUnits > MostRepeats)
            return true;
        if (!c.isSpace())
            ++wordSize;
        else if (wordSize > 0 && wordEnds())
            return true;
    }
    return wordSize > 0 && wordEnds();
}

QString squeezeCharacters(const QString &text)
{
    Pieces out(text);
    char32_t last = 0;
    int run = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const CodePoint cp = codePointAt(text, i);
        run = run > 0 && cp.value == last ? run + 1 : 1;
        last = cp.value;
        if (run <= MostRepeats || QChar::isDigit(cp.value))
            out.keep(i, cp.width);
        else
            out.leaveOut(i);
        i += cp.width;
    }
    return out.result();
}

QString squeezeWords(const QString &text)
{
    Pieces out(text);
    QStringView previous;
    int run = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype gapStart = i;
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        const qsizetype wordStart = i;
        while (i < text.size() && !text.at(i).isSpace())
            ++i;
        const QStringView word = QStringView(text).sliced(wordStart, i - wordStart);
        if (!word.isEmpty() && run > 0 && word.size() == previous.size() &&
            word.compare(previous, Qt::CaseInsensitive) == 0) {
            ++run;
        } else {
            previous = word;
            run = 1;
        }
        // A word past the third goes with the blanks before it.
        if (run <= MostRepeats)
            out.keep(gapStart, i - gapStart);
        else
            out.leaveOut(gapStart);
    }
    return out.result();
}

QStringView trimEnd(QStringView text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace

bool ignoresSender(const ReadingRules &rules, const QString &sender)
{
    return !rules.ignoredNames.isEmpty() && rules.ignoredNames.contains(sender.trimmed().toCaseFolded());
}

bool letsThrough(const ReadingRules &rules, const QString &sender, const QString &message)
{
    if (ignoresSender(rules, sender))
        return false;
    if (!rules.ignorePrefixes.isEmpty() && rules.ignorePrefixes.contains(firstNonBlank(message)))
        return false;
    if (matchesIgnorePattern(rules, message))
        return false;
    return !rules.onlyMentions || rules.mentions.foundIn(message);
}

QString squeezeRepeats(const QString &text)
{
    if (!mayNeedSqueezing(text))
        return text;
    return squeezeWords(squeezeCharacters(text));
}

QString shortenMessage(const QString &text, int maxLength)
{
    if (maxLength <= 0 || text.size() <= maxLength)
        return text;
    const QStringView view(text);
    // At the limit, never between the halves of a character.
    qsizetype limit = maxLength;
    if (view.at(limit - 1).isHighSurrogate() && view.at(limit).isLowSurrogate())
        --limit;
    QStringView kept;
    if (view.at(maxLength).isSpace()) {
        kept = trimEnd(view.first(maxLength));
    } else {
        qsizetype blank = maxLength - 1;
        while (blank >= 0 && !view.at(blank).isSpace())
            --blank;
        if (blank > 0)
            kept = trimEnd(view.first(blank));
    }
    if (kept.isEmpty())
        kept = trimEnd(view.first(limit));
    QString out = kept.toString();
    out += Shortened;
    return out;
}

QString shapeForSpeech(const ReadingRules &rules, const QString &text)
{
    if (!rules.shapesText())
        return text;
    QString t = speakEmoji(text, rules.emoji);
    if (rules.squeezeRepeats)
        t = squeezeRepeats(t);
    return shortenMessage(t, rules.maxLength);
}

} // namespace vocalia::text

/*
 * Rewrites a text in one pass from left to right, replacing emoji by their Unicode names or taking
 * them out. speakEmoji() has clusterAt() gather each emoji with its modifiers and joined parts,
 * counts equal clusters that follow each other as a run, and writes the run out when something
 * else comes. Positions count UTF-16 units, so each step moves on by the width of the character
 * read.
 */
#include "text/emojispeech.h"

#include "base/codepoint.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace vocalia::text {

namespace {

constexpr char32_t ZeroWidthJoiner = 0x200D;
// Below this (the copyright sign) nothing is an emoji or a part of one.
constexpr char16_t FirstEmojiCharacter = 0xA9;
constexpr char32_t FirstRegionalIndicator = 0x1F1E6;
constexpr char32_t LastRegionalIndicator = 0x1F1FF;

bool isRegionalIndicator(char32_t c)
{
    return c >= FirstRegionalIndicator && c <= LastRegionalIndicator;
}

// Variation selectors, skin tones, tags and the keycap mark: they change
// how the character before them looks and are never spoken.
bool changesLookOnly(char32_t c)
{
    return c == 0xFE0E || c == 0xFE0F || c == 0x20E3 || (c >= 0xE0020 && c <= 0xE007F) ||
           u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_MODIFIER);
}

bool isEmoji(char32_t c)
{
    const auto u = static_cast<UChar32>(c);
    // The second property adds characters that are shown as plain text by default, such as the
    // heart U+2764.
    return u_hasBinaryProperty(u, UCHAR_EMOJI_PRESENTATION) ||
           u_hasBinaryProperty(u, UCHAR_EXTENDED_PICTOGRAPHIC);
}

// The character's Unicode name in lower case; empty for one that has none.
QString characterName(char32_t c)
{
    char buffer[128];
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length =
        u_charName(static_cast<UChar32>(c), U_UNICODE_CHAR_NAME, buffer, sizeof buffer, &error);
    // A name too long for the buffer is an ICU failure too, and so counts as no name.
    if (U_FAILURE(error) || length <= 0)
        return QString();
    return QString::fromLatin1(buffer, std::min<int32_t>(length, sizeof buffer)).toLower();
}

qsizetype skipLookOnly(QStringView text, qsizetype i)
{
    while (i < text.size()) {
        const CodePoint cp = codePointAt(text, i);
        if (!changesLookOnly(cp.value))
            break;
        i += cp.width;
    }
    return i;
}

struct Cluster
{
    QString name; // empty when not named (dropping, or no name)
    qsizetype end;
};

// The emoji starting at i with all that goes with it.
Cluster clusterAt(QStringView text, qsizetype i, bool named)
{
    const CodePoint first = codePointAt(text, i);
    qsizetype end = i + first.width;
    if (isRegionalIndicator(first.value)) {
        if (end < text.size() && isRegionalIndicator(codePointAt(text, end).value)) {
            const char32_t second = codePointAt(text, end).value;
            // Regional indicators lie above U+FFFF and take two UTF-16 units each.
            end += 2;
            // The indicators stand in alphabetical order: U+1F1FA is 20 past the first and gives
            // 'u', U+1F1F8 is 18 past it and gives 's', so the pair reads "flag u s".
            const auto letter = [](char32_t c) { return QChar(u'a' + (c - FirstRegionalIndicator)); };
            return {named ? QStringLiteral("flag ") + letter(first.value) + u' ' + letter(second) : QString(),
                    end};
        }
        return {named ? characterName(first.value) : QString(), end};
    }
    QString name = named ? characterName(first.value) : QString();
    for (;;) {
        // A skin tone or variation selector may stand between an emoji and its joiner, so these
        // are passed over before looking for one.
        end = skipLookOnly(text, end);
        if (end >= text.size() || text.at(end).unicode() != ZeroWidthJoiner)
            break;
        const qsizetype next = end + 1;
        if (next >= text.size() || !isEmoji(codePointAt(text, next).value)) {
            end = next; // a joiner with nothing to join goes too
            break;
        }
        const CodePoint part = codePointAt(text, next);
        // When the first part has no name the cluster stays nameless, and the caller then copies
        // it whole instead of speaking half of it.
        if (named && !name.isEmpty()) {
            const QString partName = characterName(part.value);
            if (!partName.isEmpty()) {
                name += u' ';
                name += partName;
            }
        }
        end = next + part.width;
    }
    return {name, end};
}

} // namespace

QString speakEmoji(const QString &text, EmojiReading reading)
{
    if (reading == EmojiReading::Engine)
        return text;
    // Testing single units is enough: the surrogates of characters above U+FFFF are themselves
    // greater than this bound.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= FirstEmojiCharacter; }))
        return text;
    const bool named = reading == EmojiReading::Names;
    const QStringView view(text);
    QString out;
    out.reserve(text.size());
    QString runName;
    int runCount = 0;
    bool gapWanted = false;
    bool dropBlanks = false;
    // Writes out the pending run, if there is one. With names, "hi" followed by two grinning faces
    // and "there" becomes "hi grinning face times 2 there"; the blank before "there" is added
    // later through gapWanted.
    const auto endRun = [&] {
        if (runCount == 0)
            return;
        if (named) {
            if (!out.isEmpty() && !out.back().isSpace())
                out += u' ';
            out += runName;
            if (runCount > 1)
                out += QStringLiteral(" times ") + QString::number(runCount);
            gapWanted = true;
        } else {
            gapWanted = true;
            // With a blank already before the dropped emoji, those after it would double it: "a",
            // blank, emoji, blank, "b" must give "a b".
            dropBlanks = out.isEmpty() || out.back().isSpace();
        }
        runCount = 0;
    };

    qsizetype i = 0;
    while (i < view.size()) {
        const CodePoint cp = codePointAt(view, i);
        const bool mayBeEmoji = cp.value >= FirstEmojiCharacter;
        // Must come before the emoji test, as skin tones have the Emoji_Presentation property too.
        // Skipping here does not end a run, and a keycap sequence is left with just its digit.
        if (mayBeEmoji && changesLookOnly(cp.value)) {
            i += cp.width;
            continue;
        }
        if (mayBeEmoji && (isEmoji(cp.value) || isRegionalIndicator(cp.value))) {
            Cluster cluster = clusterAt(view, i, named);
            if (named && cluster.name.isEmpty()) {
                // No name to speak: left to the engine as it is.
                endRun();
                out += view.sliced(i, cluster.end - i);
                gapWanted = false;
            } else if (runCount > 0 && cluster.name == runName) {
                ++runCount;
            } else {
                // When dropping, names are all empty, so different emoji in a row count as one run
                // and leave one gap.
                endRun();
                runName = std::move(cluster.name);
                runCount = 1;
            }
            i = cluster.end;
            continue;
        }
        // Any ordinary character ends the run, even a blank, so equal emoji with a blank between
        // them are named separately.
        endRun();
        const bool blank = QChar::isSpace(cp.value);
        if (dropBlanks && blank) {
            i += cp.width;
            continue;
        }
        dropBlanks = false;
        if (gapWanted && !blank && !out.isEmpty() && !out.back().isSpace())
            out += u' ';
        gapWanted = false;
        out += view.sliced(i, cp.width);
        i += cp.width;
    }
    // A text that ends in emoji still has its last run pending.
    endRun();
    // Blanks that stood before emoji dropped at the end go with them.
    if (dropBlanks) {
        while (!out.isEmpty() && out.back().isSpace())
            out.chop(1);
    }
    return out;
}

} // namespace vocalia::text

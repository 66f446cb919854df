#include "fuzzinput.h"

#include "base/readingrules.h"
#include "text/chatrules.h"
#include "text/emojispeech.h"

#include <QRegularExpression>

#include <unicode/uchar.h>

using namespace vocalia;

namespace {

// Patterns and messages up to these lengths are matched the way the setup
// checks a pattern too; a longer pair would mostly time the backtracking.
constexpr qsizetype ComparedPattern = 32;
constexpr qsizetype ComparedMessage = 64;

bool isEmojiPart(char32_t c)
{
    const auto u = static_cast<UChar32>(c);
    return u_hasBinaryProperty(u, UCHAR_EMOJI_PRESENTATION) ||
           u_hasBinaryProperty(u, UCHAR_EXTENDED_PICTOGRAPHIC) ||
           u_hasBinaryProperty(u, UCHAR_EMOJI_MODIFIER) || c == 0xFE0F || c == 0x20E3;
}

void checkPattern(const QString &pattern, const QString &message)
{
    if (pattern.size() > ComparedPattern || message.size() > ComparedMessage || ignorePatternError(pattern))
        return;
    const MessagePattern::Match match = MessagePattern(boundedPattern(pattern)).match(message);
    if (match == MessagePattern::Match::GaveUp || pattern.isEmpty())
        return;
    bool matched = QRegularExpression(boundedPattern(pattern)).match(message).hasMatch();
    // The library's own bound, far above the pattern's, for a match that
    // takes the other path through it a long way.
    if (!matched && match == MessagePattern::Match::Yes)
        matched = QRegularExpression(pattern).match(message).hasMatch();
    fuzz::Expect(matched == (match == MessagePattern::Match::Yes),
                 "the ignore pattern matches as the setup's check");
}

void checkShortened(const QString &message, int maxLength)
{
    const QString out = text::shortenMessage(message, maxLength);
    if (maxLength <= 0 || message.size() <= maxLength) {
        fuzz::Expect(out == message, "a message within the limit is left alone");
        return;
    }
    const QString mark = QStringLiteral(" message shortened");
    fuzz::Expect(out.endsWith(mark), "a cut message says so");
    const QString kept = out.chopped(mark.size());
    fuzz::Expect(kept.size() <= maxLength && message.startsWith(kept), "a cut message is its start");
    fuzz::Expect(kept.isEmpty() || !kept.back().isHighSurrogate() ||
                     !message.at(kept.size()).isLowSurrogate(),
                 "a message is not cut inside a character");
}

void checkDropped(const QString &message)
{
    const QString out = text::speakEmoji(message, EmojiReading::Dropped);
    for (const char32_t c : out.toUcs4())
        fuzz::Expect(!isEmojiPart(c), "dropped emoji leave none behind");
}

} // namespace

// The first byte picks how emoji are read, whether repeats are squeezed,
// whether only mentions are read and the length limit; the text holds the
// ignore pattern, the message and the mentions (comma-separated), apart at
// U+001E.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    const QStringList parts = fuzz::PartsOf(fuzz::TextFrom(data, size), 3);
    const QString &pattern = parts.at(0);
    const QString &message = parts.at(1);

    ReadingRules rules;
    rules.ignorePattern = MessagePattern(boundedPattern(pattern));
    rules.ignorePrefixes = {U'!', U'/'};
    rules.onlyMentions = pick & 2;
    rules.mentions.assign(parts.at(2).split(u','));
    rules.squeezeRepeats = pick & 4;
    rules.emoji = static_cast<EmojiReading>((pick >> 3) % 3);
    rules.maxLength = (pick >> 5) * 9;

    checkPattern(pattern, message);
    checkShortened(message, rules.maxLength);
    checkDropped(message);
    if (text::letsThrough(rules, QStringLiteral("bob"), message))
        text::shapeForSpeech(rules, message);
    text::squeezeRepeats(message);
    return 0;
}

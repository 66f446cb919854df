#include "platform/language/commonenglish.h"

#include <QChar>

#include <array>
#include <cstdint>
#include <memory>

namespace vocalia {

namespace {

// A word of up to sixteen ASCII characters packed into two integers, its
// first character in the lowest byte, which are its key in the table: a
// look-up compares two numbers, not strings. No word holds a zero byte, so
// the key alone tells words apart, and an empty slot is all zero.
struct PackedWord
{
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    static constexpr int Longest = 16;

    bool operator==(const PackedWord &other) const = default;
};

// Puts c at place length of word; past the longest, the word is not kept.
inline void put(PackedWord &word, int length, std::uint64_t c)
{
    if (length < 8)
        word.low |= c << (8 * length);
    else if (length < PackedWord::Longest)
        word.high |= c << (8 * (length - 8));
}

// The character at place i, below the longest.
inline char charAt(const PackedWord &word, int i)
{
    return static_cast<char>(i < 8 ? word.low >> (8 * i) : word.high >> (8 * (i - 8)));
}

// Takes the characters from place length on off word.
inline void cut(PackedWord &word, int length)
{
    if (length < 8) {
        word.low &= (std::uint64_t(1) << (8 * length)) - 1;
        word.high = 0;
    } else if (length < PackedWord::Longest) {
        word.high &= (std::uint64_t(1) << (8 * (length - 8))) - 1;
    }
}

// The words of the table in open addressing, about a third full. Nearly
// all are of eight characters or fewer, whose key is one integer: they
// have a table of their own, half the size, which stays in the cache. A key
// holds ASCII only, so its top bit is free: it marks a shared word.
class WordTable
{
public:
    using Word = CommonEnglish::Word;

    WordTable()
    {
        insertAll(CommonEnglish::Words, 0);
        insertAll(CommonEnglish::SharedWords, SharedBit);
    }
    Word lookUp(const PackedWord &word, int length) const
    {
        if (length <= 8) {
            for (std::size_t slot = slotOf(word.low, m_short->size());; slot = next(slot, m_short->size())) {
                const std::uint64_t stored = (*m_short)[slot];
                if ((stored & ~SharedBit) == word.low)
                    return stored & SharedBit ? Word::Shared : Word::EnglishOnly;
                if (stored == 0)
                    return Word::Unknown;
            }
        }
        for (std::size_t slot = slotOf(word.low ^ word.high, m_long->size());;
             slot = next(slot, m_long->size())) {
            const PackedWord &stored = (*m_long)[slot];
            if (stored.low == word.low && (stored.high & ~SharedBit) == word.high)
                return stored.high & SharedBit ? Word::Shared : Word::EnglishOnly;
            if (stored.low == 0)
                return Word::Unknown;
        }
    }

private:
    static constexpr std::uint64_t SharedBit = std::uint64_t(1) << 63;

    // Sizes are powers of two.
    static std::size_t slotOf(std::uint64_t key, std::size_t size)
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 40) & (size - 1);
    }
    static std::size_t next(std::size_t slot, std::size_t size) { return (slot + 1) & (size - 1); }
    void insertAll(const char *words, std::uint64_t mark)
    {
        PackedWord word;
        int length = 0;
        for (const char *c = words;; ++c) {
            if (*c == '\0' || *c == ' ' || *c == '\n') {
                if (length > 0 && length <= PackedWord::Longest)
                    insert(word, length, mark);
                word = {};
                length = 0;
                if (*c == '\0')
                    break;
            } else {
                put(word, length++, static_cast<unsigned char>(*c));
            }
        }
    }
    // A word in the table already keeps its first mark.
    void insert(const PackedWord &word, int length, std::uint64_t mark)
    {
        if (lookUp(word, length) != Word::Unknown)
            return;
        if (length <= 8) {
            std::size_t slot = slotOf(word.low, m_short->size());
            while ((*m_short)[slot] != 0)
                slot = next(slot, m_short->size());
            (*m_short)[slot] = word.low | mark;
            return;
        }
        std::size_t slot = slotOf(word.low ^ word.high, m_long->size());
        while ((*m_long)[slot].low != 0)
            slot = next(slot, m_long->size());
        (*m_long)[slot] = {word.low, word.high | mark};
    }

    std::unique_ptr<std::array<std::uint64_t, 4096>> m_short =
        std::make_unique<std::array<std::uint64_t, 4096>>();
    std::unique_ptr<std::array<PackedWord, 256>> m_long = std::make_unique<std::array<PackedWord, 256>>();
};

const WordTable &table()
{
    static const WordTable words;
    return words;
}

// A word of length characters, apostrophes at its end already taken off.
CommonEnglish::Word kindOf(const WordTable &words, PackedWord word, int length)
{
    if (length > PackedWord::Longest)
        return CommonEnglish::Word::Unknown;
    const CommonEnglish::Word found = words.lookUp(word, length);
    // "mom's" is what "mom" is.
    if (found != CommonEnglish::Word::Unknown || length < 3 || charAt(word, length - 2) != '\'' ||
        charAt(word, length - 1) != 's')
        return found;
    cut(word, length - 2);
    return words.lookUp(word, length - 2);
}

// What an ASCII character is to a word: itself in lower case for a letter
// or digit, an apostrophe for one, zero for anything that parts words.
constexpr std::array<char, 128> wordCharacters()
{
    std::array<char, 128> kinds{};
    for (char c = 'a'; c <= 'z'; ++c)
        kinds[static_cast<unsigned char>(c)] = c;
    for (char c = 'A'; c <= 'Z'; ++c)
        kinds[static_cast<unsigned char>(c)] = static_cast<char>(c - 'A' + 'a');
    for (char c = '0'; c <= '9'; ++c)
        kinds[static_cast<unsigned char>(c)] = c;
    kinds['\''] = '\'';
    return kinds;
}
constexpr std::array<char, 128> WordCharacters = wordCharacters();

// What a character is to a word: as wordCharacters says for ASCII, and a
// typographic apostrophe is an apostrophe.
inline char wordCharacter(char16_t c)
{
    return c < 0x80 ? WordCharacters[c] : c == u'\u2019' ? '\'' : '\0';
}

// The known and unknown words of a line.
struct WordCount
{
    int known = 0;
    int englishOnly = 0;
    int unknown = 0;

    // Counts the word of length characters, apostrophes and all.
    void add(const WordTable &words, PackedWord word, int length, bool letters)
    {
        // Numbers say nothing of the language.
        if (!letters)
            return;
        // Longer than a key: not in the table, whatever its end.
        if (length > PackedWord::Longest) {
            ++unknown;
            return;
        }
        // An apostrophe at its end closes a quote ("'fine'").
        while (length > 0 && charAt(word, length - 1) == '\'')
            cut(word, --length);
        switch (kindOf(words, word, length)) {
        case CommonEnglish::Word::EnglishOnly:
            ++englishOnly;
            ++known;
            break;
        case CommonEnglish::Word::Shared:
            ++known;
            break;
        case CommonEnglish::Word::Unknown:
            ++unknown;
            break;
        }
    }
};

} // namespace

CommonEnglish::Word CommonEnglish::lookUp(QStringView word)
{
    PackedWord packed;
    int length = 0;
    for (QChar c : word) {
        if (c.unicode() == 0 || c.unicode() > 0x7F)
            return Word::Unknown;
        put(packed, length++, c.unicode());
    }
    return length > 0 ? kindOf(table(), packed, length) : Word::Unknown;
}

LanguageGuess CommonEnglish::guess(QStringView text)
{
    const WordTable &words = table();
    WordCount count;
    const char16_t *c = text.utf16();
    const char16_t *const end = c + text.size();
    while (c != end) {
        char kind = wordCharacter(*c);
        // An apostrophe before a word opens a quote.
        if (kind != '\0' && kind != '\'') {
            PackedWord word;
            int length = 0;
            bool letters = false;
            do {
                put(word, length++, static_cast<unsigned char>(kind));
                letters = letters || kind > '9';
            } while (++c != end && (kind = wordCharacter(*c)) != '\0');
            count.add(words, word, length, letters);
            continue;
        }
        // Another alphabet's letter, or an accent: not a line of plain
        // English words. Emoji and punctuation only part words.
        char32_t code = *c++;
        if (code >= 0x80) {
            if (QChar::isHighSurrogate(code) && c != end && QChar::isLowSurrogate(*c))
                code = QChar::surrogateToUcs4(static_cast<char16_t>(code), *c++);
            if (QChar::isLetter(code) || QChar::isMark(code))
                return {};
        }
    }
    if (count.known < FewestKnown || count.englishOnly < FewestEnglishOnly ||
        count.unknown * KnownPerUnknown > count.known)
        return {};
    return {QStringLiteral("en"), 100 * count.known / (count.known + count.unknown)};
}

} // namespace vocalia

#include "text/rewritedictionary.h"

#include "text/textcase.h"

#include <algorithm>
#include <bitset>

namespace vocalia::text {

namespace {

// Filter over the characters and adjacent pairs of a text: an entry whose
// search text has a pair the line lacks cannot occur in it, and most entries
// of a dictionary are ruled out this way without a search.
constexpr unsigned FilterBits = 4096;

uint16_t pairKey(char16_t a, char16_t b)
{
    return static_cast<uint16_t>(((a * 0x9E3779B1u) ^ (b * 0x85EBCA77u)) >> 20) % FilterBits;
}

uint16_t singleKey(char16_t c)
{
    return static_cast<uint16_t>((c * 0xC2B2AE3Du) >> 20) % FilterBits;
}

std::vector<uint16_t> filterKeys(QStringView s)
{
    std::vector<uint16_t> keys;
    if (s.size() == 1)
        keys.push_back(singleKey(s[0].unicode()));
    for (qsizetype i = 0; i + 1 < s.size(); ++i)
        keys.push_back(pairKey(s[i].unicode(), s[i + 1].unicode()));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// The text being rewritten with what the rules ask of it, rebuilt only when
// an entry has changed the text.
struct TextState
{
    QString upper;
    qsizetype lead = 0;
    qsizetype trail = 0;
    std::bitset<FilterBits> present;

    void reset(const QString &text)
    {
        upper = upperCase(text);
        const qsizetype n = upper.size();
        const QChar *u = upper.constData();
        lead = 0;
        while (lead < n && u[lead] == u' ')
            ++lead;
        trail = 0;
        while (trail < n - lead && u[n - 1 - trail] == u' ')
            ++trail;
        present.reset();
        for (qsizetype i = 0; i < n; ++i) {
            present.set(singleKey(u[i].unicode()));
            if (i + 1 < n)
                present.set(pairKey(u[i].unicode(), u[i + 1].unicode()));
        }
    }

    bool mayContain(const std::vector<uint16_t> &keys) const
    {
        return std::all_of(keys.begin(), keys.end(), [this](uint16_t k) { return present.test(k); });
    }
};

// The length the text would have with every copy of upperFind replaced by
// a text of replacementLength characters.
qsizetype replacedLength(QStringView upperText, QStringView upperFind, qsizetype replacementLength)
{
    qsizetype copies = 0;
    for (qsizetype at = upperText.indexOf(upperFind); at >= 0;
         at = upperText.indexOf(upperFind, at + upperFind.size()))
        ++copies;
    return upperText.size() + copies * (replacementLength - upperFind.size());
}

} // namespace

RewriteDictionary::RewriteDictionary(const QList<DictionaryEntry> &entries)
{
    m_rules.reserve(entries.size());
    for (const DictionaryEntry &entry : entries) {
        Rule rule;
        rule.translation = entry.translation;
        const qsizetype star = entry.word.indexOf(u'*');
        if (star >= 0) {
            rule.upperFind = upperCase(QStringView(entry.word).sliced(star + 1));
            rule.kind = rule.upperFind.isEmpty() ? Kind::Inert : Kind::Substring;
            rule.findKeys = filterKeys(rule.upperFind);
        } else if (!entry.word.isEmpty()) {
            rule.kind = Kind::Word;
            rule.upperFind = upperCase(entry.word);
            rule.upperTrimmed = upperCase(trimSpaces(entry.word));
            rule.spaced = u' ' + rule.upperFind;
            rule.spacedBoth = rule.spaced + u' ';
            rule.wordLength = entry.word.size();
            rule.bothKeys = filterKeys(rule.spacedBoth);
        }
        m_rules.push_back(std::move(rule));
    }
}

QString RewriteDictionary::apply(const QString &text) const
{
    QString t = text;
    TextState state;
    state.reset(t);
    const qsizetype limit = std::max(MinimumLengthLimit, GrowthLimit * text.size());
    auto replace = [&](const QString &upperFind, const QString &translation) {
        if (translation.size() > upperFind.size() &&
            replacedLength(state.upper, upperFind, translation.size()) > limit)
            return;
        t = replaceIgnoringCase(t, state.upper, upperFind, translation);
        state.reset(t);
    };

    for (const Rule &rule : m_rules) {
        switch (rule.kind) {
        case Kind::Inert:
            break;
        case Kind::Substring:
            if (state.mayContain(rule.findKeys) && state.upper.contains(rule.upperFind))
                replace(rule.upperFind, rule.translation);
            break;
        case Kind::Word: {
            const qsizetype n = t.size();
            const qsizetype trimmedLength = n - state.lead - state.trail;
            // The whole text is the word. An empty trimmed word fits an
            // empty text and then changes nothing.
            if (trimmedLength == rule.upperTrimmed.size() &&
                (rule.upperTrimmed.isEmpty() ||
                 (state.lead == 0 && QStringView(state.upper).first(trimmedLength) == rule.upperTrimmed))) {
                if (!rule.upperTrimmed.isEmpty())
                    replace(rule.upperTrimmed, rule.translation);
                break;
            }
            // The word stands between two spaces somewhere.
            if (state.mayContain(rule.bothKeys) && state.upper.contains(rule.spacedBoth)) {
                replace(rule.upperFind, rule.translation);
                break;
            }
            // The word ends the text after a space, and that is the first
            // place where a space and the word stand together.
            const qsizetype last = n - rule.wordLength - 1;
            if (last >= 0 && state.upper.endsWith(rule.spaced) && state.upper.indexOf(rule.spaced) == last)
                replace(rule.upperFind, rule.translation);
            break;
        }
        }
    }
    return t;
}

} // namespace vocalia::text

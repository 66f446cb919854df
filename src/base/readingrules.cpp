#include "base/readingrules.h"

#include "base/codepoint.h"
#include "base/options.h"
#include "base/settingskeys.h"
#include "base/settingsstore.h"
#include "base/transcript.h"

namespace vocalia {

namespace {

// Enough for any sensible pattern on a long message, and given up within a
// few milliseconds by one that backtracks without end.
constexpr QStringView MatchBound = u"(*LIMIT_MATCH=1000000)";

bool isWordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'_';
}

} // namespace

QList<QStringView> wordSpans(QStringView text)
{
    QList<QStringView> words;
    qsizetype start = -1;
    qsizetype i = 0;
    while (i < text.size()) {
        const CodePoint cp = codePointAt(text, i);
        if (isWordCharacter(cp.value)) {
            if (start < 0)
                start = i;
        } else if (start >= 0) {
            words.append(text.sliced(start, i - start));
            start = -1;
        }
        i += cp.width;
    }
    if (start >= 0)
        words.append(text.sliced(start));
    return words;
}

void WordSet::assign(const QStringList &entries)
{
    m_single.clear();
    m_phrases.clear();
    for (const QString &entry : entries) {
        const QString folded = entry.toCaseFolded();
        const QList<QStringView> spans = wordSpans(folded);
        QStringList words;
        for (const QStringView word : spans)
            words.append(word.toString());
        if (words.size() == 1)
            m_single.insert(words.first());
        else if (words.size() > 1)
            m_phrases[words.first()].append(words);
    }
}

bool WordSet::foundIn(const QString &text) const
{
    const QString folded = text.toCaseFolded();
    const QList<QStringView> words = wordSpans(folded);
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Looked up in place, without a copy of the word.
        const QString word = QString::fromRawData(words.at(i).data(), words.at(i).size());
        if (m_single.contains(word))
            return true;
        const auto phrases = m_phrases.constFind(word);
        if (phrases == m_phrases.cend())
            continue;
        for (const QStringList &phrase : *phrases) {
            if (i + phrase.size() <= words.size() &&
                std::equal(phrase.cbegin(), phrase.cend(), words.cbegin() + i,
                           [](const QString &a, QStringView b) { return a == b; }))
                return true;
        }
    }
    return false;
}

QString boundedPattern(const QString &pattern)
{
    return MatchBound.toString() + pattern;
}

std::optional<QString> ignorePatternError(const QString &pattern)
{
    if (pattern.isEmpty())
        return std::nullopt;
    const QRegularExpression expression(boundedPattern(pattern));
    if (expression.isValid())
        return std::nullopt;
    const qsizetype offset = std::max<qsizetype>(expression.patternErrorOffset() - MatchBound.size(), 0);
    return QStringLiteral("The pattern \"%1\" is not valid at offset %2: %3.")
        .arg(pattern)
        .arg(offset)
        .arg(expression.errorString());
}

void ReadingRules::load(const SettingsStore &store)
{
    ignoredNames.clear();
    for (const QString &name : splitNameList(readSetting(store, keys::IgnoreNames)))
        ignoredNames.insert(name.toCaseFolded());

    const QString pattern = readSetting(store, keys::IgnorePattern);
    ignorePattern = QRegularExpression();
    matchGaveUpNoted = false;
    if (const std::optional<QString> error = ignorePatternError(pattern))
        Transcript::instance().note(*error + QStringLiteral(" Messages are not matched against it."));
    else if (!pattern.isEmpty())
        ignorePattern = QRegularExpression(boundedPattern(pattern));

    ignorePrefixes.clear();
    for (const char32_t c : readSetting(store, keys::IgnorePrefixes).toUcs4()) {
        if (!QChar::isSpace(c))
            ignorePrefixes.insert(c);
    }

    const QStringList keywords = splitNameList(readSetting(store, keys::OnlyKeywords));
    onlyMentions = !keywords.isEmpty();
    mentions.assign(onlyMentions ? keywords + splitNameList(readSetting(store, keys::MyNames))
                                 : QStringList());

    maxLength = 0;
    if (const auto value = settingToInt(readSetting(store, keys::MaxLength)); value && *value > 0)
        maxLength = *value;
    squeezeRepeats = readSetting(store, keys::SqueezeRepeats).trimmed() == u"1";
    emoji = EmojiReading::Engine;
    if (const auto value = settingToInt(readSetting(store, keys::Emoji));
        value && (*value == 1 || *value == 2))
        emoji = static_cast<EmojiReading>(*value);
    announceSender = SenderAnnouncing::Never;
    if (const auto value = settingToInt(readSetting(store, keys::AnnounceSender));
        value && (*value == 1 || *value == 2))
        announceSender = static_cast<SenderAnnouncing>(*value);
    senderTemplate = readSetting(store, keys::SenderTemplate).trimmed();
    if (senderTemplate.isEmpty())
        senderTemplate = keys::SenderTemplate.defaultText();
    backlog = 0;
    if (const auto value = settingToInt(readSetting(store, keys::Backlog)); value && *value > 0)
        backlog = *value;
}

} // namespace vocalia

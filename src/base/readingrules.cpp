#include "base/readingrules.h"

#include "base/codepoint.h"
#include "base/options.h"
#include "base/settingskeys.h"
#include "base/settingsstore.h"
#include "base/transcript.h"

#include <QRegularExpression>

#include <QVarLengthArray>

namespace vocalia {

namespace {

// Enough for any sensible pattern on a long message, and given up within a
// few milliseconds by one that backtracks without end.
constexpr QStringView MatchBound = u"(*LIMIT_MATCH=1000000)";

bool isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_';
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// Walks the words of a text one by one, without copying the text: the runs
// of letters, digits, marks and underscores.
class WordCursor
{
public:
    explicit WordCursor(QStringView text, qsizetype from = 0) : m_text(text), m_at(from) {}

    // The next word; an empty view when there is none left.
    QStringView next()
    {
        qsizetype start = -1;
        while (m_at < m_text.size()) {
            const CodePoint cp = codePointAt(m_text, m_at);
            if (isWordCharacter(cp.value)) {
                if (start < 0)
                    start = m_at;
            } else if (start >= 0) {
                break;
            }
            m_at += cp.width;
        }
        return start < 0 ? QStringView() : m_text.sliced(start, m_at - start);
    }
    qsizetype position() const { return m_at; }

private:
    QStringView m_text;
    qsizetype m_at;
};

// The word in the form the sets hold, case-folded. An ASCII word is folded
// into buffer and handed out in place; any other is folded by Qt.
QString foldedWord(QStringView word, QVarLengthArray<char16_t, 64> &buffer)
{
    buffer.resize(word.size());
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word.at(i).unicode();
        if (c >= 0x80)
            return word.toString().toCaseFolded();
        buffer[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
    }
    return QString::fromRawData(reinterpret_cast<const QChar *>(buffer.constData()), buffer.size());
}

} // namespace

void WordSet::assign(const QStringList &entries)
{
    m_entries.clear();
    for (const QString &entry : entries) {
        const QString folded = entry.toCaseFolded();
        QStringList words;
        WordCursor cursor(folded);
        for (QStringView word = cursor.next(); !word.isEmpty(); word = cursor.next())
            words.append(word.toString());
        if (words.size() == 1)
            m_entries[words.first()].alone = true;
        else if (words.size() > 1)
            m_entries[words.first()].phrases.append(words);
    }
}

bool WordSet::foundIn(const QString &text) const
{
    QVarLengthArray<char16_t, 64> buffer;
    QVarLengthArray<char16_t, 64> laterBuffer;
    WordCursor cursor(text);
    for (QStringView word = cursor.next(); !word.isEmpty(); word = cursor.next()) {
        const auto beginning = m_entries.constFind(foldedWord(word, buffer));
        if (beginning == m_entries.cend())
            continue;
        if (beginning->alone)
            return true;
        for (const QStringList &phrase : beginning->phrases) {
            WordCursor later(text, cursor.position());
            bool whole = true;
            for (qsizetype w = 1; whole && w < phrase.size(); ++w) {
                const QStringView next = later.next();
                whole = !next.isEmpty() && foldedWord(next, laterBuffer) == phrase.at(w);
            }
            if (whole)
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
    ignorePattern = MessagePattern();
    matchGaveUpNoted = false;
    if (const std::optional<QString> error = ignorePatternError(pattern))
        Transcript::instance().note(*error + QStringLiteral(" Messages are not matched against it."));
    else if (!pattern.isEmpty())
        ignorePattern = MessagePattern(boundedPattern(pattern));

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
    speakInLanguage = readSetting(store, keys::SpeakInLanguage).trimmed() == u"1";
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

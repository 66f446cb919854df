#include "platform/engines/espeakvoicetable.h"

#include <QRegularExpression>

#include <algorithm>

namespace vocalia {

namespace {

// The numbered male and female variants and the whispers suit every accent;
// the hundred named characters would bury the accents in the voice list.
bool isOfferedVariant(const QByteArray &identifier)
{
    static const QRegularExpression offered(QStringLiteral("^(?:[mf][0-9]+|whisper|whisperf|croak)$"));
    const QByteArray file = identifier.mid(identifier.lastIndexOf('/') + 1);
    return offered.match(QString::fromUtf8(file)).hasMatch();
}

QByteArray variantFile(const QByteArray &identifier)
{
    return identifier.mid(identifier.lastIndexOf('/') + 1);
}

// "female_whisper" -> "Female Whisper", "male2" -> "Male 2".
QString readableVariantName(const QString &name)
{
    QString spaced;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'_' || c == u'-') {
            spaced += u' ';
            continue;
        }
        if (i > 0 && c.isDigit() && name.at(i - 1).isLetter())
            spaced += u' ';
        spaced += c;
    }
    QStringList words = spaced.split(u' ', Qt::SkipEmptyParts);
    for (QString &word : words)
        word[0] = word.at(0).toUpper();
    return words.join(u' ');
}

bool isEnglish(const EspeakVoiceTable::EngineVoice &voice)
{
    return !voice.languages.isEmpty() &&
           (voice.languages.first().second == u"en" || voice.languages.first().second.startsWith(u"en-"));
}

// Plain ordinal comparison: a locale-aware collation could change the order
// between runs with different settings.
bool byNameThenIdentifier(const EspeakVoiceTable::EngineVoice &a, const EspeakVoiceTable::EngineVoice &b)
{
    if (const int c = QString::compare(a.name, b.name, Qt::CaseSensitive); c != 0)
        return c < 0;
    return a.identifier < b.identifier;
}

QString normalisedTag(QString tag)
{
    tag = tag.section(u'.', 0, 0).section(u'@', 0, 0);
    return tag.replace(u'_', u'-').toLower();
}

} // namespace

EspeakVoiceTable EspeakVoiceTable::build(QList<EngineVoice> voices, QList<EngineVoice> variants)
{
    for (EngineVoice &voice : voices)
        voice.name = voice.name.trimmed();
    std::sort(voices.begin(), voices.end(), byNameThenIdentifier);

    QList<Voice> offered;
    for (const EngineVoice &variant : std::as_const(variants)) {
        if (isOfferedVariant(variant.identifier))
            offered.append(
                {readableVariantName(variant.name.trimmed()), variantFile(variant.identifier), {}, {}});
    }
    std::sort(offered.begin(), offered.end(), [](const Voice &a, const Voice &b) {
        if (const int c = QString::compare(a.name, b.name, Qt::CaseSensitive); c != 0)
            return c < 0;
        return a.engineName < b.engineName;
    });

    EspeakVoiceTable table;
    auto add = [&table](const QString &name, const QByteArray &engineName, const QByteArray &variant,
                        const QList<QPair<int, QString>> &languages) {
        QString unique = name;
        for (int n = 2; table.numberOf(unique) != 0; ++n)
            unique = QStringLiteral("%1 (%2)").arg(name).arg(n);
        table.m_voices.append({unique, engineName, variant, languages});
    };
    for (const EngineVoice &voice : std::as_const(voices)) {
        if (!isEnglish(voice))
            continue;
        add(voice.name, voice.identifier, {}, voice.languages);
        for (const Voice &variant : std::as_const(offered))
            add(voice.name + QStringLiteral(" + ") + variant.name,
                voice.identifier + '+' + variant.engineName, variant.engineName, voice.languages);
    }
    for (const EngineVoice &voice : std::as_const(voices)) {
        if (!isEnglish(voice))
            add(voice.name, voice.identifier, {}, voice.languages);
    }
    return table;
}

int EspeakVoiceTable::count() const
{
    return static_cast<int>(m_voices.size());
}

const EspeakVoiceTable::Voice &EspeakVoiceTable::at(int index) const
{
    return m_voices.at(index);
}

int EspeakVoiceTable::numberOf(const QString &name) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_voices.at(i).name == name)
            return i + 1;
    }
    return 0;
}

int EspeakVoiceTable::bestForLanguage(const QString &languageTag) const
{
    // "en-au" falls back to "en"; among voices for the same tag espeak-ng's
    // priority decides, then the table order.
    QString tag = normalisedTag(languageTag);
    while (!tag.isEmpty()) {
        int best = 0;
        int bestPriority = 0;
        for (int i = 0; i < count(); ++i) {
            const Voice &voice = m_voices.at(i);
            if (!voice.variant.isEmpty())
                continue;
            for (const auto &[priority, language] : voice.languages) {
                if (language == tag && (best == 0 || priority < bestPriority)) {
                    best = i + 1;
                    bestPriority = priority;
                }
            }
        }
        if (best != 0)
            return best;
        const qsizetype dash = tag.lastIndexOf(u'-');
        tag = dash > 0 ? tag.left(dash) : QString();
    }
    return 0;
}

int EspeakVoiceTable::bestFor(const QLocale &locale) const
{
    if (locale.language() != QLocale::C) {
        if (const int voice = bestForLanguage(locale.name()))
            return voice;
    }
    return bestForLanguage(QStringLiteral("en-us"));
}

} // namespace vocalia

#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>

namespace vocalia {

// The voices the program offers, built once from what espeak-ng lists:
// every English accent with a choice of variants first, then every other
// language. The order depends only on the names, never on the order in which
// espeak-ng lists its files, so a voice stored by name is found again.
class EspeakVoiceTable
{
public:
    // A voice or a variant as espeak-ng describes it.
    struct EngineVoice
    {
        QString name;
        QByteArray identifier;
        // (priority, language tag); a lower priority suits the language better.
        QList<QPair<int, QString>> languages;
    };

    struct Voice
    {
        QString name;
        // What espeak_SetVoiceByName takes: "gmw/en-US" or "gmw/en-US+f2".
        QByteArray engineName;
        // Empty for a plain voice.
        QByteArray variant;
        QList<QPair<int, QString>> languages;
    };

    static EspeakVoiceTable build(QList<EngineVoice> voices, QList<EngineVoice> variants);

    int count() const;
    // Index from 0.
    const Voice &at(int index) const;
    // Voice numbers from 1; 0 when there is none.
    int numberOf(const QString &name) const;
    int bestForLanguage(const QString &languageTag) const;
    // Never 0 on a table that holds English (America).
    int bestFor(const QLocale &locale) const;

private:
    QList<Voice> m_voices;
};

} // namespace vocalia

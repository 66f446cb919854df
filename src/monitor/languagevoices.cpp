#include "monitor/languagevoices.h"

#include "base/languageguesser.h"
#include "base/speechcontrol.h"
#include "base/transcript.h"

#include <algorithm>

namespace vocalia::monitor {

namespace {

// The characters of text, a pair of surrogates counted once, up to limit.
int charactersUpTo(const QString &text, int limit)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size() && count < limit; ++i) {
        if (!text.at(i).isLowSurrogate())
            ++count;
    }
    return count;
}

// "English (America) + Female 2" -> " + Female 2"; empty for a plain voice.
QString variantPart(const QString &voiceName)
{
    const qsizetype plus = voiceName.indexOf(QLatin1String(" + "));
    return plus < 0 ? QString() : voiceName.mid(plus);
}

} // namespace

LanguageVoices::LanguageVoices(const LanguageGuesser &guesser, const SpeechControl &speech,
                               std::function<int()> ownVoice)
    : m_guesser(guesser), m_speech(speech), m_ownVoice(std::move(ownVoice))
{
}

bool LanguageVoices::isSure(const QString &text, const LanguageGuess &guess)
{
    return !guess.language.isEmpty() && guess.confidence >= ConfidenceBar &&
           charactersUpTo(text, ShortestGuessed) >= ShortestGuessed;
}

QString LanguageVoices::primaryLanguage(const QString &tag)
{
    // Most tags are plain already ("en"), asked about for every message:
    // those are answered as they are, without a copy.
    const bool plain = std::none_of(tag.cbegin(), tag.cend(), [](QChar c) {
        return c == u'-' || c == u'_' || (c >= u'A' && c <= u'Z') || c.unicode() > 0x7F;
    });
    if (plain)
        return tag;
    return tag.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
}

LanguageVoices::Choice LanguageVoices::choose(const QString &plain, int buddyVoice)
{
    if (buddyVoice <= 0)
        buddyVoice = m_ownVoice ? m_ownVoice() : m_speech.currentVoice();
    Choice choice;
    choice.voice = buddyVoice;
    // Short texts are not even asked about: most chat lines are short.
    if (charactersUpTo(plain, ShortestGuessed) < ShortestGuessed)
        return choice;
    const QString longStart = plain.size() > LongestGuessed ? plain.left(LongestGuessed) : QString();
    const QString &start = plain.size() > LongestGuessed ? longStart : plain;
    const LanguageGuess guess = m_guesser.guess(start);
    // As isSure, but the text is known to be long enough.
    if (guess.language.isEmpty() || guess.confidence < ConfidenceBar)
        return choice;
    const QString language = primaryLanguage(guess.language);
    choice.english = language == u"en";
    const QPair<int, QString> key(buddyVoice, guess.language);
    auto found = m_found.constFind(key);
    if (found == m_found.cend())
        found = m_found.insert(
            key, speaks(buddyVoice, guess.language) ? buddyVoice : voiceFor(guess.language, buddyVoice));
    const int voice = *found;
    if (voice == 0) {
        if (!m_unspoken.contains(language)) {
            m_unspoken.insert(language);
            Transcript::instance().note(
                QStringLiteral(
                    "No voice speaks the language \"%1\"; its messages are read in the buddy's voice.")
                    .arg(guess.language));
        }
        return choice;
    }
    choice.voice = voice;
    choice.switched = voice != buddyVoice;
    if (choice.switched)
        choice.voiceName = m_speech.voiceNameAt(voice);
    return choice;
}

bool LanguageVoices::speaks(int buddyVoice, const QString &language) const
{
    const QString own = m_speech.voiceLanguageAt(buddyVoice);
    if (!own.isEmpty())
        return primaryLanguage(own) == primaryLanguage(language);
    // An engine that does not say: the voice the language asks for is the
    // buddy's own, or of its family.
    const int wanted = m_speech.findBestVoice(language);
    if (wanted == 0)
        return false;
    const QString name = m_speech.voiceNameAt(buddyVoice);
    return wanted == buddyVoice || m_speech.voiceNameAt(wanted) + variantPart(name) == name;
}

int LanguageVoices::voiceFor(const QString &language, int buddyVoice) const
{
    const int plain = m_speech.findBestVoice(language);
    if (plain == 0)
        return 0;
    // The engine's best voice may be one that only falls back to the
    // language: a voice of another language will not do.
    const QString plainLanguage = m_speech.voiceLanguageAt(plain);
    if (!plainLanguage.isEmpty() && primaryLanguage(plainLanguage) != primaryLanguage(language))
        return 0;
    const QString variant = variantPart(m_speech.voiceNameAt(buddyVoice));
    if (variant.isEmpty())
        return plain;
    const QString family = m_speech.voiceNameAt(plain) + variant;
    for (int voice = 1; voice <= m_speech.voiceCount(); ++voice) {
        if (m_speech.voiceNameAt(voice) == family)
            return voice;
    }
    return plain;
}

} // namespace vocalia::monitor

#pragma once

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>

namespace vocalia {

class LanguageGuesser;
class SpeechControl;
struct LanguageGuess;

namespace monitor {

// Which voice speaks a message when each message is spoken in its own
// language. The guess counts only when it is sure and the text is long
// enough to go by; it changes the voice only when it names another language
// than the buddy's voice speaks. Then a voice of that language is taken, of
// the buddy's variant family where the engine has one ("English (America) +
// Female 2" -> "German + Female 2", else "German").
class LanguageVoices
{
public:
    // Shorter texts are too little to go by: a few words of chat often read
    // as several languages at once.
    static constexpr int ShortestGuessed = 20; // characters
    // How sure a guess must be to count.
    static constexpr int ConfidenceBar = 60;
    // Of a longer text only the start is guessed at: a chat line's worth
    // tells its language as well as the whole, and the guess takes time in
    // step with its length.
    static constexpr qsizetype LongestGuessed = 120; // characters

    // ownVoice answers the user's own voice, which speaks for buddies with
    // no voice of their own; without it, the voice the engine is set to.
    LanguageVoices(const LanguageGuesser &guesser, const SpeechControl &speech,
                   std::function<int()> ownVoice = {});

    struct Choice
    {
        int voice = 0;
        // The text is English, or its language is not known: the English
        // chat acronyms and shorthand apply only then.
        bool english = true;
        // The voice is not the buddy's: the text's language asked for
        // another, named so.
        bool switched = false;
        QString voiceName;
    };

    // The voice for a message's plain text whose buddy speaks with buddyVoice
    // (a voice number from 1; 0 for the user's own voice, which is then
    // named, so that it speaks again after a message in another language).
    Choice choose(const QString &plain, int buddyVoice);

    // Whether a guess at text is sure enough to act on.
    static bool isSure(const QString &text, const LanguageGuess &guess);
    // "de" of "de-ch": languages are compared without their regions.
    static QString primaryLanguage(const QString &tag);

private:
    // A voice of language, in the family of buddyVoice where there is one;
    // 0 when the engine has none.
    int voiceFor(const QString &language, int buddyVoice) const;
    // Whether the buddy's voice speaks language already.
    bool speaks(int buddyVoice, const QString &language) const;

    const LanguageGuesser &m_guesser;
    const SpeechControl &m_speech;
    std::function<int()> m_ownVoice;
    // The languages a note said no voice speaks, so that it is said once.
    QSet<QString> m_unspoken;
    // The voice found for (buddy's voice, language): an engine's voices stay
    // as they are for its life, and the search goes through all of them.
    QHash<QPair<int, QString>, int> m_found;
};

} // namespace monitor
} // namespace vocalia

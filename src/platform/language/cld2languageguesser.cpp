#include "platform/language/cld2languageguesser.h"

#include "platform/language/commonenglish.h"

// The library's header uses FILE without including its declaration.
#include <cstdio>

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

#include <QByteArray>

#include <malloc.h>

namespace vocalia {

namespace {

// The library keeps a few codes ISO 639 has since replaced; the engines
// know the languages by the new ones.
QString engineTag(const char *code)
{
    const QString tag = QString::fromLatin1(code).toLower();
    if (tag == u"iw")
        return QStringLiteral("he");
    if (tag == u"jw")
        return QStringLiteral("jv");
    return tag;
}

} // namespace

Cld2LanguageGuesser::Cld2LanguageGuesser() = default;

LanguageGuess Cld2LanguageGuesser::guess(const QString &text) const
{
    // Plain English lines, most of chat, are told by their words at a
    // small part of the n-gram guess's cost.
    if (LanguageGuess english = CommonEnglish::guess(text); !english.language.isEmpty())
        return english;
    return ngramGuess(text);
}

LanguageGuess Cld2LanguageGuesser::ngramGuess(const QString &text)
{
    // Each guess takes some 300 kB of scratch memory from the heap and gives
    // it back at once. With glibc's default the heap is then trimmed back to
    // the system after every guess, which costs ten times the guess itself
    // (some 15 us against 1.6 us a chat line); a megabyte left in the heap
    // keeps the scratch memory at hand. Set once for the process, at the
    // first guess, so that a program that never guesses keeps the default.
    static const bool kept = mallopt(M_TRIM_THRESHOLD, 1 << 20) == 1;
    Q_UNUSED(kept);
    // QString's UTF-8 is well formed (a stray surrogate becomes a
    // replacement character); the checking call still turns away anything
    // the library's own tables would not accept.
    const QByteArray utf8 = text.toUtf8();
    CLD2::Language top3[3];
    int percent3[3] = {0, 0, 0};
    double scores3[3];
    int textBytes = 0;
    bool reliable = false;
    int validPrefix = 0;
    CLD2::CLDHints hints = {nullptr, nullptr, CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
    const CLD2::Language language = CLD2::ExtDetectLanguageSummaryCheckUTF8(
        utf8.constData(), static_cast<int>(utf8.size()), true, &hints, 0, top3, percent3, scores3, nullptr,
        &textBytes, &reliable, &validPrefix);
    if (language == CLD2::UNKNOWN_LANGUAGE || language == CLD2::TG_UNKNOWN_LANGUAGE)
        return {};
    // An unreliable answer is a blind guess; a reliable one is as sure as
    // the share of the text in that language.
    return {engineTag(CLD2::LanguageCode(language)), reliable ? percent3[0] : 0};
}

} // namespace vocalia

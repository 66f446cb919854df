#include "text/speakabletext.h"

#include "text/profileshorthand.h"
#include "text/rewritetext.h"

namespace vocalia::text {

QString speakableText(const QString &text, const ChatDictionaries &dictionaries, bool acronymsOn,
                      bool stopRequested, bool english)
{
    QString t = english ? expandProfileShorthand(text, stopRequested) : text;
    t = rewriteText(t, dictionaries, Dictionary::Translations);
    if (acronymsOn && english)
        t = rewriteText(t, dictionaries, Dictionary::Acronyms);
    return t;
}

} // namespace vocalia::text

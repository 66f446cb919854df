#include "text/speakabletext.h"

#include "text/profileshorthand.h"
#include "text/rewritetext.h"

namespace vocalia::text {

QString speakableText(const QString &text, const ChatDictionaries &dictionaries, bool acronymsOn,
                      bool stopRequested)
{
    QString t = expandProfileShorthand(text, stopRequested);
    t = rewriteText(t, dictionaries, Dictionary::Translations);
    if (acronymsOn)
        t = rewriteText(t, dictionaries, Dictionary::Acronyms);
    return t;
}

} // namespace vocalia::text

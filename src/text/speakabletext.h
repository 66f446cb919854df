#pragma once

#include "text/chatdictionaries.h"

#include <QString>

namespace vocalia::text {

// Chat text as it is spoken: the profile shorthand expanded (left as it is
// once the user has asked to stop), then rewritten with the translation
// dictionary and, when acronymsOn, with the acronyms. The shorthand and the
// acronyms are English chat's: a text known to be in another language
// (english false) is rewritten with the translation dictionary alone.
QString speakableText(const QString &text, const ChatDictionaries &dictionaries, bool acronymsOn,
                      bool stopRequested, bool english = true);

} // namespace vocalia::text

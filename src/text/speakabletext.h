#pragma once

#include "text/chatdictionaries.h"

#include <QString>

namespace vocalia::text {

// Chat text as it is spoken: the profile shorthand expanded (left as it is
// once the user has asked to stop), then rewritten with the translation
// dictionary and, when acronymsOn, with the acronyms.
QString speakableText(const QString &text, const ChatDictionaries &dictionaries, bool acronymsOn,
                      bool stopRequested);

} // namespace vocalia::text

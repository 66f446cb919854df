#pragma once

#include "text/chatdictionaries.h"
#include "text/rewritedictionary.h"

#include <QString>

namespace vocalia::text {

// Turns chat words into the words to speak: drops a leading ":", folds to
// upper case, trims spaces, applies the dictionary's entries in order and
// speaks the first link tag as " website ".
QString rewriteText(const QString &text, const RewriteDictionary &dictionary);

// The same with one of the program's two dictionaries.
QString rewriteText(const QString &text, const ChatDictionaries &dictionaries, Dictionary which);

} // namespace vocalia::text

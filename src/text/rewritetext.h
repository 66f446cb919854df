#pragma once

#include "text/rewritedictionary.h"

#include <QString>

namespace vocalia::text {

class DictionaryIndex;

// Turns chat words into the words to speak: drops a leading ":", folds to
// upper case, trims spaces, applies the dictionary's entries in order and
// speaks the first link tag as " website ".
QString RewriteText(const QString &text, const RewriteDictionary &dictionary);

// The program's two dictionaries: selector "A" (exactly) rewrites with the
// acronyms, anything else with the translation dictionary ("D").
QString RewriteText(const QString &text, const QString &selector, DictionaryIndex &lstAcro,
                    DictionaryIndex &lstTrans);

} // namespace vocalia::text

#pragma once

#include "text/dictionaryentry.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace vocalia::dictionaries {

// Dictionary files (".imt"): UTF-8 text, one entry a line, the Word/Phrase,
// a tab and the translation; a backslash escapes a tab, a line feed, a
// carriage return and itself.

// One line for an entry, without its line end.
QString encodeDictionaryLine(const text::DictionaryEntry &entry);
// The entry of one line (its line end already removed). A line without a
// tab is all Word/Phrase; an unknown escape keeps its backslash.
text::DictionaryEntry decodeDictionaryLine(QStringView line);

// The entries of a file, in order. Lines may end with LF or CRLF; damaged
// lines load as well as they can. When the file cannot be read, *ok is set
// to false and the entries are those read before the failure (none when it
// could not be opened).
QList<text::DictionaryEntry> loadDictionaryFile(const QString &path, bool *ok = nullptr);
// Writes the entries, one line each, ending with LF. The write is atomic:
// on failure the file is left as it was and the answer is false.
bool saveDictionaryFile(const QString &path, const QList<text::DictionaryEntry> &entries);

} // namespace vocalia::dictionaries

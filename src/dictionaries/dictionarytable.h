#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vocalia::dictionaries {

// One row of the dictionary editor's table: a Word/Phrase and its
// translation, either of which may be blank.
struct EntryRow
{
    QString word;
    QString translation;

    const QString &cell(int column) const { return column == 1 ? translation : word; }
    friend bool operator==(const EntryRow &, const EntryRow &) = default;
};

// Sorts the rows by one column (0 Word/Phrase, 1 translation), upper and
// lower case apart; a blank cell is an empty text, so blank rows come first
// ascending and last descending. Rows with equal cells keep their order.
void sortEntryRows(QList<EntryRow> &rows, int column, bool ascending);

// The entries a dictionary file gets from the table, top to bottom: rows
// with a blank cell are left out, and of rows with the same Word/Phrase only
// the upper one is kept.
QList<EntryRow> entriesToSave(const QList<EntryRow> &rows);

// The dictionary names the editor offers: the files of the listing whose
// names end in ".imt" in exactly that letter case, without it.
QStringList editableDictionaryNames(const QStringList &fileNames);

// Why a new dictionary cannot have this name, as a message for the user;
// empty when it can. Refused: what could lead out of the folder or is no
// plain file name there (separators, control characters, "." and ".."),
// names the dictionary menu could not find again (a ".", blanks at either
// end, a leading "*", "None"), the acronym dictionary's name, and names too
// long for a file.
QString dictionaryNameProblem(const QString &name);

// Larger dictionary files are refused rather than read into memory.
inline constexpr qint64 MaxDictionaryFileBytes = 64 * 1024 * 1024;

// Why an existing dictionary file cannot be shown without damage to it
// (unreadable, not UTF-8 text, too large), as a message for the user;
// empty when it can be loaded or does not exist.
QString dictionaryFileProblem(const QString &path);

} // namespace vocalia::dictionaries

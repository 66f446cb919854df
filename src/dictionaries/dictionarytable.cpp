/*
 * Sorts and filters the rows of the dictionary editor's table, picks dictionary names out of a
 * file listing, and checks names and files before use. The functions share no state; sortEntryRows
 * works in place, the others return a new value. The two problem functions test one obstacle after
 * another and return the message for the first they meet, so the order of the tests decides what
 * the user reads.
 */
#include "dictionaries/dictionarytable.h"

#include "dictionaries/dictionaryfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace vocalia::dictionaries {

void sortEntryRows(QList<EntryRow> &rows, int column, bool ascending)
{
    // Descending swaps the comparison to "greater than" instead of negating "less than": equal
    // cells must compare false both ways, or the ordering std::stable_sort relies on is broken.
    std::stable_sort(rows.begin(), rows.end(), [column, ascending](const EntryRow &a, const EntryRow &b) {
        const int order = a.cell(column).compare(b.cell(column), Qt::CaseSensitive);
        return ascending ? order < 0 : order > 0;
    });
}

QList<EntryRow> entriesToSave(const QList<EntryRow> &rows)
{
    QList<EntryRow> entries;
    QSet<QString> words;
    for (const EntryRow &row : rows) {
        // A word counts as seen only once a complete row was kept. From cat/(blank), cat/gato,
        // cat/chat the middle row is saved: the first is skipped without claiming the word. The
        // comparison is exact, so "Cat" and "cat" are two entries.
        if (row.word.isEmpty() || row.translation.isEmpty() || words.contains(row.word))
            continue;
        words.insert(row.word);
        entries.append(row);
    }
    return entries;
}

QStringList editableDictionaryNames(const QStringList &fileNames)
{
    QStringList names;
    const QString extension = QStringLiteral(".imt");
    for (const QString &file : fileNames) {
        // The size test keeps a file named just ".imt" from yielding an empty name.
        if (file.endsWith(extension, Qt::CaseSensitive) && file.size() > extension.size())
            names.append(file.chopped(extension.size()));
    }
    return names;
}

QString dictionaryNameProblem(const QString &name)
{
    const QString quoted = QStringLiteral("\"%1\"").arg(name);
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\')
            return QStringLiteral(
                "A dictionary name cannot contain \"/\" or \"\\\". Please choose another name.");
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral(
                "A dictionary name cannot contain control characters. Please choose another name.");
    }
    // Stands before the general test for a dot, which would also catch these two but with a less
    // fitting message.
    if (name == u"." || name == u"..")
        return QStringLiteral("%1 cannot be a dictionary name. Please choose another name.").arg(quoted);
    if (name.contains(u'.'))
        return QStringLiteral("A dictionary name cannot contain \".\": the Translate menu would not find it. "
                              "Please choose another name.");
    if (name.trimmed() != name)
        return QStringLiteral(
            "A dictionary name cannot begin or end with a blank. Please choose another name.");
    if (name.startsWith(u'*'))
        return QStringLiteral("A dictionary name cannot begin with \"*\". Please choose another name.");
    if (name.compare(u"None", Qt::CaseInsensitive) == 0)
        return QStringLiteral(
            "\"None\" stands for no dictionary in the Translate menu. Please choose another name.");
    const QString acronyms = QString::fromUtf16(AcronymFileName);
    if ((name + QStringLiteral(".imt")).compare(acronyms, Qt::CaseInsensitive) == 0)
        return QStringLiteral("%1 is the name of the acronym dictionary. Please choose another name.")
            .arg(quoted);
    // The limit counts UTF-8 bytes, extension included, which leaves 251 for the name. 125 letters
    // "é" at two bytes each give 254 and pass; 126 give 256 and are refused.
    if ((name + QStringLiteral(".imt")).toUtf8().size() > 255)
        return QStringLiteral(
            "This dictionary name is too long for a file name. Please choose a shorter name.");
    return QString();
}

QString dictionaryFileProblem(const QString &path)
{
    const QFileInfo info(path);
    // A missing file is no problem here, just as a good one is not.
    if (!info.exists())
        return QString();
    const QString name = QStringLiteral("\"%1\"").arg(info.completeBaseName());
    if (info.size() > MaxDictionaryFileBytes)
        return QStringLiteral(
                   "The dictionary %1 is too large to be a dictionary (%2 MB); it is left as it is.")
            .arg(name)
            .arg(info.size() / (1024 * 1024));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The dictionary %1 cannot be read (%2); it is left as it is.")
            .arg(name, file.errorString());
    // One decoder serves all chunks, because it remembers a character split at a 64 KB boundary; a
    // fresh one for each chunk would report valid text as damaged.
    QStringDecoder utf8(QStringConverter::Utf8);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return QStringLiteral("The dictionary %1 cannot be read (%2); it is left as it is.")
                .arg(name, file.errorString());
        // Storing the result as a QString makes the decoding happen now, so hasError below speaks
        // of this chunk. A zero character is valid UTF-8 and needs its own test.
        const QString decoded = utf8.decode(chunk);
        if (utf8.hasError() || decoded.contains(QChar(0)))
            return QStringLiteral("The dictionary %1 is damaged: it is not a text file of entries. "
                                  "It is left as it is.")
                .arg(name);
    }
    return QString();
}

} // namespace vocalia::dictionaries

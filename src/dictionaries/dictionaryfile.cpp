/*
 * Converts dictionary entries to and from text lines, and whole lists to and from files. Escaping
 * keeps tabs and line ends inside an entry from being taken for separators, so a saved entry loads
 * back unchanged. Loading is lenient and keeps what it could read, while saving either replaces
 * the whole file or leaves it alone.
 */
#include "dictionaries/dictionaryfile.h"

#include <QFile>
#include <QSaveFile>

namespace vocalia::dictionaries {

namespace {

void appendEscaped(QString &out, const QString &text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
}

} // namespace

QString encodeDictionaryLine(const text::DictionaryEntry &entry)
{
    QString out;
    // Room for both texts and the tab; escapes may make the line grow beyond it.
    out.reserve(entry.word.size() + entry.translation.size() + 1);
    appendEscaped(out, entry.word);
    out += QLatin1Char('\t');
    appendEscaped(out, entry.translation);
    return out;
}

text::DictionaryEntry decodeDictionaryLine(QStringView line)
{
    QString parts[2];
    int part = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Only the first bare tab separates. Later ones stay in the translation, so "a", tab, "b",
        // tab, "c" gives "a" and "b", tab, "c".
        if (c == QLatin1Char('\t') && part == 0) {
            part = 1;
            continue;
        }
        // A backslash at the very end of the line has nothing to escape and is kept as it is.
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            const char16_t next = line[i + 1].unicode();
            const char16_t decoded = next == 't'    ? u'\t'
                                     : next == 'n'  ? u'\n'
                                     : next == 'r'  ? u'\r'
                                     : next == '\\' ? u'\\'
                                                    : 0;
            // Zero marks an unknown escape: for \x the backslash is added below, and the x follows
            // in the next round.
            if (decoded) {
                parts[part] += QChar(decoded);
                ++i;
                continue;
            }
        }
        parts[part] += c;
    }
    return {parts[0], parts[1]};
}

QList<text::DictionaryEntry> loadDictionaryFile(const QString &path, bool *ok)
{
    QFile file(path);
    QList<text::DictionaryEntry> entries;
    const bool opened = file.open(QIODevice::ReadOnly);
    if (opened) {
        while (!file.atEnd()) {
            QByteArray bytes = file.readLine();
            // The line feed goes first, since the carriage return of a CRLF pair is last only
            // after that.
            if (bytes.endsWith('\n'))
                bytes.chop(1);
            if (bytes.endsWith('\r'))
                bytes.chop(1);
            // A blank last line is no entry, while one in the middle of the file becomes an empty
            // entry. A saved empty entry still holds its tab, so it is not lost here.
            if (bytes.isEmpty() && file.atEnd())
                break;
            entries.append(decodeDictionaryLine(QString::fromUtf8(bytes)));
        }
    }
    // Asked after the loop, so a read error halfway through is reported too.
    if (ok)
        *ok = opened && file.error() == QFileDevice::NoError;
    return entries;
}

bool saveDictionaryFile(const QString &path, const QList<text::DictionaryEntry> &entries)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so each early
    // return leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const text::DictionaryEntry &entry : entries) {
        const QByteArray line = encodeDictionaryLine(entry).toUtf8() + '\n';
        if (file.write(line) != line.size()) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

} // namespace vocalia::dictionaries

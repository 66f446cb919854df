#include "sources/chatline.h"

#include <QFile>

#include <algorithm>

namespace vocalia {

bool isOwnName(const QString &name, const QStringList &ownNames)
{
    return !name.isEmpty() && ownNames.contains(name, Qt::CaseInsensitive);
}

namespace chatline {

namespace {

// Config files are small; anything bigger is not one.
constexpr qint64 MaxConfigBytes = 4 * 1024 * 1024;

bool hasDigit(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

std::optional<QStringView> takeStamp(QStringView &line, QChar open, QChar close)
{
    if (!line.startsWith(open))
        return std::nullopt;
    const qsizetype end = line.indexOf(close);
    if (end < 0 || !hasDigit(line.sliced(1, end - 1)))
        return std::nullopt;
    const QStringView stamp = line.sliced(1, end - 1);
    line = line.sliced(end + 1);
    while (line.startsWith(u' '))
        line = line.sliced(1);
    return stamp;
}

std::pair<QStringView, QStringView> firstWord(QStringView text)
{
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return {text, QStringView()};
    return {text.first(blank), text.sliced(blank + 1).trimmed()};
}

QString announcement(QStringView sender, QStringView phrase)
{
    QString text = sender.toString();
    QStringView rest = phrase.trimmed();
    if (rest.startsWith(u'[') || rest.startsWith(u'(')) {
        const qsizetype end = rest.indexOf(rest.front() == u'[' ? u']' : u')');
        if (end >= 0 && rest.sliced(1, end - 1).contains(u'@'))
            rest = rest.sliced(end + 1).trimmed();
    }
    if (const qsizetype reason = rest.indexOf(u" ("); reason >= 0)
        rest = rest.first(reason);
    while (rest.endsWith(u'.'))
        rest.chop(1);
    if (!rest.isEmpty())
        text += u' ' + rest.toString();
    return text + u'.';
}

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxConfigBytes)
        return QByteArray();
    return file.read(MaxConfigBytes);
}

void addName(QStringList &names, QString name)
{
    name = name.trimmed();
    if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
        names.append(name);
}

} // namespace chatline
} // namespace vocalia

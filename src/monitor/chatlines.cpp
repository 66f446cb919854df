#include "monitor/chatlines.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <optional>

namespace vocalia::monitor {

namespace {

// Config files are small; anything bigger is not one.
constexpr qint64 MaxConfigBytes = 4 * 1024 * 1024;
// Longer than any name a client shows before a colon.
constexpr qsizetype MaxSenderLength = 80;

bool hasDigit(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

QStringView trimmed(QStringView text)
{
    return text.trimmed();
}

// Takes a leading "(…)" or "[…]" group holding a digit (a time stamp, maybe
// with a date) and the blanks after it off line; what it held, or nothing
// when there was none.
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

// Pidgin adds the date to the time of a message from another day, as its
// history shows them: "12/15/2026 01:42:56 PM", "2026-12-15 13:42:56".
bool isDated(QStringView stamp)
{
    return stamp.contains(u'/') || stamp.contains(u'-') || stamp.count(u'.') >= 2;
}

// The first word of text, and the rest after the blank that ends it.
std::pair<QStringView, QStringView> firstWord(QStringView text)
{
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return {text, QStringView()};
    return {text.first(blank), trimmed(text.sliced(blank + 1))};
}

// "bob [~bob@host] entered the room." without the bracketed address, and
// with any reason in brackets at the end dropped: "bob left the room.".
QString announcement(QStringView sender, QStringView phrase)
{
    QString text = sender.toString();
    QStringView rest = trimmed(phrase);
    if (rest.startsWith(u'[') || rest.startsWith(u'(')) {
        const qsizetype end = rest.indexOf(rest.front() == u'[' ? u']' : u')');
        if (end >= 0 && rest.sliced(1, end - 1).contains(u'@'))
            rest = trimmed(rest.sliced(end + 1));
    }
    if (const qsizetype reason = rest.indexOf(u" ("); reason >= 0)
        rest = rest.first(reason);
    while (rest.endsWith(u'.'))
        rest.chop(1);
    if (!rest.isEmpty())
        text += u' ' + rest.toString();
    return text + u'.';
}

// What Pidgin writes before a colon about a room rather than for someone:
// "The topic for #test is: …", "bob has changed the topic to: …".
constexpr QStringView PidginRemarks[] = {u"The topic for ", u" has changed the topic to",
                                         u" is now known as "};

// A line of Pidgin's after its time stamp.
ChatLine parsePidginRest(QStringView rest)
{
    if (rest.startsWith(u"***")) {
        const auto [sender, deed] = firstWord(rest.sliced(3));
        if (sender.isEmpty())
            return {};
        return {LineKind::Action, sender.toString(), deed.toString()};
    }
    {
        // Only the whole sentence: "bob: I entered the room." is a message.
        static const QRegularExpression comings(
            QStringLiteral("^(\\S+)( \\[[^\\]]*\\])? (entered|left) the room( \\(.*\\))?\\.$"));
        const QRegularExpressionMatch coming = comings.match(rest);
        if (coming.hasMatch()) {
            const QStringView sender = coming.capturedView(1);
            const bool entered = coming.capturedView(3) == u"entered";
            return {entered ? LineKind::Arrival : LineKind::Departure, sender.toString(),
                    announcement(sender, rest.sliced(sender.size()))};
        }
    }
    const qsizetype colon = rest.indexOf(u": ");
    const qsizetype end = colon >= 0 ? colon : (rest.endsWith(u':') ? rest.size() - 1 : -1);
    if (end <= 0 || end > MaxSenderLength)
        return {};
    const QStringView sender = rest.first(end);
    if (sender.contains(u'(') || sender.contains(u'['))
        return {};
    for (QStringView remark : PidginRemarks) {
        if (sender.contains(remark))
            return {};
    }
    QStringView text = end + 2 <= rest.size() ? rest.sliced(end + 2) : QStringView();
    if (text.startsWith(u"(notice) "))
        return {LineKind::Notice, sender.toString(), text.sliced(9).toString()};
    return {LineKind::Message, sender.toString(), text.toString()};
}

// A line of Konversation's after its time stamps.
ChatLine parseKonversationRest(QStringView rest, bool stamped, QStringView line)
{

    if (rest.startsWith(u'<') && !rest.startsWith(u"<--")) {
        qsizetype close = rest.indexOf(u"> ");
        if (close < 0 && rest.endsWith(u'>'))
            close = rest.size() - 1;
        if (close > 1) {
            QStringView nick = rest.sliced(1, close - 1);
            // The channel mode shown before a nick (@op, +voice) is not part of it.
            if (nick.size() > 1 && QStringView(u"@+%~&").contains(nick.front()))
                nick = nick.sliced(1);
            const QStringView text = close + 2 <= rest.size() ? rest.sliced(close + 2) : QStringView();
            return {LineKind::Message, nick.toString(), text.toString()};
        }
    }
    if (rest.startsWith(u"* ")) {
        const auto [sender, deed] = firstWord(trimmed(rest.sliced(2)));
        if (!sender.isEmpty())
            return {LineKind::Action, sender.toString(), deed.toString()};
    }
    // "[Notice]" as shown live, "|Notice|" in the history.
    QStringView marker;
    if ((rest.startsWith(u'[') || rest.startsWith(u'|')) && rest.size() > 2) {
        const qsizetype end = rest.indexOf(rest.front() == u'[' ? u']' : u'|', 1);
        if (end > 1) {
            marker = rest.sliced(1, end - 1);
            rest = trimmed(rest.sliced(end + 1));
        }
    } else if (rest.startsWith(u"--> ")) {
        marker = u"Join";
        rest = trimmed(rest.sliced(4));
    } else if (rest.startsWith(u"<-- ")) {
        marker = u"Quit";
        rest = trimmed(rest.sliced(4));
    }
    if (marker == u"Notice" && rest.startsWith(u'-')) {
        const qsizetype end = rest.indexOf(u"- ", 1);
        if (end > 1) {
            QStringView sender = rest.sliced(1, end - 1);
            if (const qsizetype to = sender.indexOf(u" to "); to > 0)
                sender = sender.first(to);
            return {LineKind::Notice, sender.toString(), rest.sliced(end + 2).toString()};
        }
    }
    if (marker == u"Join" || marker == u"Part" || marker == u"Quit") {
        const auto [sender, phrase] = firstWord(rest);
        // "You (~carol@host) have joined the channel": the user's own arrival.
        if (sender.isEmpty() || sender == u"You")
            return {};
        return {marker == u"Join" ? LineKind::Arrival : LineKind::Departure, sender.toString(),
                announcement(sender, phrase)};
    }
    if (!marker.isEmpty() || stamped)
        return {};
    return {LineKind::Continuation, QString(), line.toString()};
}

} // namespace

ChatLine parsePidginLine(QStringView line)
{
    while (line.endsWith(u'\r'))
        line.chop(1);
    QStringView rest = line;
    const std::optional<QStringView> stamp = takeStamp(rest, u'(', u')');
    if (!stamp)
        return {LineKind::Continuation, QString(), line.toString()};
    ChatLine parsed = parsePidginRest(rest);
    parsed.history = isDated(*stamp);
    return parsed;
}

ChatLine parseKonversationLine(QStringView line)
{
    while (line.endsWith(u'\r'))
        line.chop(1);
    // Actions come with a no-break space before the star.
    const QString plain = line.toString().replace(QChar(0x00A0), u' ');
    QStringView rest = plain;
    int stamps = 0;
    while (takeStamp(rest, u'[', u']'))
        ++stamps;
    rest = trimmed(rest);
    // The history shown on opening a conversation has the date and the time
    // in stamps of their own.
    ChatLine parsed = parseKonversationRest(rest, stamps > 0, line);
    parsed.history = stamps >= 2;
    return parsed;
}

bool isOwnName(const QString &name, const QStringList &ownNames)
{
    return !name.isEmpty() && ownNames.contains(name, Qt::CaseInsensitive);
}

namespace {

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

} // namespace

QStringList pidginOwnNames(const QString &accountsXmlPath)
{
    QStringList names;
    QXmlStreamReader xml(readSmallFile(accountsXmlPath));
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        // <account><account><name>…</name><alias>…</alias>: only an account's
        // own elements, not settings that happen to be named so.
        if (depth != 3 || (xml.name() != u"name" && xml.name() != u"alias"))
            continue;
        const QString text = xml.readElementText();
        --depth;
        const QString account = text.section(u'/', 0, 0);
        addName(names, account.section(u'@', 0, 0));
        if (xml.name() == u"alias" || account.contains(u'@'))
            addName(names, account);
    }
    return names;
}

QStringList konversationOwnNames(const QString &konversationrcPath)
{
    QStringList names;
    bool inIdentity = false;
    const QList<QByteArray> lines = readSmallFile(konversationrcPath).split('\n');
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inIdentity = line.startsWith(u"[Identity");
            continue;
        }
        if (!inIdentity || !line.startsWith(u"Nicknames="))
            continue;
        for (const QString &nick : line.sliced(10).split(u',', Qt::SkipEmptyParts))
            addName(names, nick);
    }
    return names;
}

} // namespace vocalia::monitor

#include "sources/konversation/konversationlines.h"

namespace vocalia {

using namespace chatline;

namespace {

// A message: "<bob> hello", the channel mode before the nick (@op, +voice)
// not part of it.
std::optional<ChatLine> message(QStringView rest)
{
    if (!rest.startsWith(u'<') || rest.startsWith(u"<--"))
        return std::nullopt;
    qsizetype close = rest.indexOf(u"> ");
    if (close < 0 && rest.endsWith(u'>'))
        close = rest.size() - 1;
    if (close <= 1)
        return std::nullopt;
    QStringView nick = rest.sliced(1, close - 1);
    if (nick.size() > 1 && QStringView(u"@+%~&").contains(nick.front()))
        nick = nick.sliced(1);
    const QStringView text = close + 2 <= rest.size() ? rest.sliced(close + 2) : QStringView();
    return ChatLine{LineKind::Message, nick.toString(), text.toString()};
}

// A line of Konversation's after its time stamps.
ChatLine parseKonversationRest(QStringView rest, bool stamped, QStringView line)
{
    if (std::optional<ChatLine> said = message(rest))
        return *said;
    if (rest.startsWith(u"* ")) {
        const auto [sender, deed] = firstWord(rest.sliced(2).trimmed());
        if (!sender.isEmpty())
            return {LineKind::Action, sender.toString(), deed.toString()};
    }
    // "[Notice]" as shown live, "|Notice|" in the history.
    QStringView marker;
    if ((rest.startsWith(u'[') || rest.startsWith(u'|')) && rest.size() > 2) {
        const qsizetype end = rest.indexOf(rest.front() == u'[' ? u']' : u'|', 1);
        if (end > 1) {
            marker = rest.sliced(1, end - 1);
            rest = rest.sliced(end + 1).trimmed();
        }
    } else if (rest.startsWith(u"--> ")) {
        marker = u"Join";
        rest = rest.sliced(4).trimmed();
    } else if (rest.startsWith(u"<-- ")) {
        marker = u"Quit";
        rest = rest.sliced(4).trimmed();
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
    rest = rest.trimmed();
    // The history shown on opening a conversation has the date and the time
    // in stamps of their own.
    ChatLine parsed = parseKonversationRest(rest, stamps > 0, line);
    parsed.history = stamps >= 2;
    return parsed;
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

} // namespace vocalia

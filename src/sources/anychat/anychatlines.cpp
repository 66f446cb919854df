#include "sources/anychat/anychatlines.h"

namespace vocalia {

using namespace chatline;

namespace {

// A generic sender is a short name: a few words at most.
constexpr qsizetype MaxGenericSender = 40;
constexpr int MaxGenericSenderWords = 3;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Takes "12:34 " or "12:34:56 " (a terminal client's time stamp) off line.
void takeClockStamp(QStringView &line)
{
    qsizetype i = 0;
    int groups = 0;
    while (groups < 3 && i + 1 < line.size() && isDigit(line[i]) && isDigit(line[i + 1])) {
        i += 2;
        ++groups;
        if (i < line.size() && line[i] == u':' && groups < 3)
            ++i;
        else
            break;
    }
    if (groups >= 2 && i < line.size() && line[i] == u' ')
        line = line.sliced(i).trimmed();
}

QStringView withoutModePrefix(QStringView nick)
{
    if (nick.size() > 1 && QStringView(u"@+%~&").contains(nick.front()))
        return nick.sliced(1);
    return nick;
}

bool plausibleSender(QStringView name, qsizetype longest)
{
    if (name.isEmpty() || name.size() > longest)
        return false;
    return name.count(u' ') < MaxGenericSenderWords;
}

// irssi's and weechat's shapes after the time stamp.
std::optional<ChatLine> terminalLine(QStringView rest)
{
    if (rest.startsWith(u'<')) {
        const qsizetype close = rest.indexOf(u'>');
        if (close > 1) {
            const QStringView nick = withoutModePrefix(rest.sliced(1, close - 1).trimmed());
            if (plausibleSender(nick, MaxSenderLength))
                return ChatLine{LineKind::Message, nick.toString(),
                                rest.sliced(close + 1).trimmed().toString()};
        }
    }
    if (rest.startsWith(u"* ")) {
        const auto [sender, deed] = firstWord(rest.sliced(2).trimmed());
        if (!sender.isEmpty() && !deed.isEmpty())
            return ChatLine{LineKind::Action, withoutModePrefix(sender).toString(), deed.toString()};
    }
    if (rest.startsWith(u"-!-") || rest.startsWith(u"--") || rest.startsWith(u"<--") ||
        rest.startsWith(u"-->"))
        return ChatLine{};
    // weechat: "bob | Hello", the nick column padded.
    if (const qsizetype bar = rest.indexOf(u" | "); bar > 0) {
        const QStringView nick = withoutModePrefix(rest.first(bar).trimmed());
        if (plausibleSender(nick, MaxSenderLength) && !nick.contains(u' '))
            return ChatLine{LineKind::Message, nick.toString(), rest.sliced(bar + 3).trimmed().toString()};
    }
    return std::nullopt;
}

ChatLine genericLine(QStringView line)
{
    qsizetype cut = line.indexOf(u'\t');
    qsizetype skip = 1;
    if (cut < 0) {
        cut = line.indexOf(u": ");
        skip = 2;
    }
    if (cut <= 0)
        return {};
    const QStringView sender = withoutModePrefix(line.first(cut).trimmed());
    const QStringView text = line.sliced(cut + skip).trimmed();
    if (!plausibleSender(sender, MaxGenericSender) || text.isEmpty())
        return {};
    return {LineKind::Message, sender.toString(), text.toString()};
}

} // namespace

ChatLine parsePolariLine(QStringView line)
{
    if (line.trimmed().isEmpty())
        return {};
    // A sender's next message comes without the name: "\tmore". A line
    // without a tab is the room's own remark (joins, topics).
    const qsizetype tab = line.indexOf(u'\t');
    if (tab < 0)
        return {};
    if (line.first(tab).trimmed().isEmpty())
        return {LineKind::Continuation, {}, line.sliced(tab + 1).trimmed().toString()};
    const QStringView sender = line.first(tab).trimmed();
    return {LineKind::Message, sender.toString(), line.sliced(tab + 1).trimmed().toString()};
}

ChatLine parseGrowingLogLine(QStringView line)
{
    line = line.trimmed();
    if (line.isEmpty())
        return {};
    QStringView rest = line;
    takeClockStamp(rest);
    if (rest.size() != line.size()) {
        if (std::optional<ChatLine> said = terminalLine(rest))
            return *said;
    }
    return genericLine(rest);
}

LineRule growingLogRule(QStringView program)
{
    if (program.compare(u"Polari", Qt::CaseInsensitive) == 0)
        return parsePolariLine;
    return parseGrowingLogLine;
}

} // namespace vocalia

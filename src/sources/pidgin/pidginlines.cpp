#include "sources/pidgin/pidginlines.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace vocalia {

using namespace chatline;

namespace {

// Pidgin adds the date to the time of a message from another day, as its
// history shows them: "12/15/2026 01:42:56 PM", "2026-12-15 13:42:56".
bool isDated(QStringView stamp)
{
    return stamp.contains(u'/') || stamp.contains(u'-') || stamp.count(u'.') >= 2;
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

} // namespace vocalia

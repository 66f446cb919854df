#include "platform/accessibility/chattracker.h"

#include <algorithm>
#include <utility>

namespace vocalia {

namespace {

QString rowText(const AccessibleNode &row)
{
    const QString text = chatshapes::flattened(row).simplified();
    return text.isEmpty() ? QString() : QStringLiteral("text:") + text;
}

QString rowId(const AccessibleNode &row)
{
    const QString id = row.attribute(QStringLiteral("id"));
    return id.isEmpty() ? QString() : QStringLiteral("id:") + id;
}

// The number a row's id ends in ("msg-24"), or -1.
qint64 idNumber(const AccessibleNode &row)
{
    const QString id = row.attribute(QStringLiteral("id"));
    qsizetype digits = id.size();
    while (digits > 0 && id.at(digits - 1).isDigit())
        --digits;
    bool ok = false;
    const qint64 number = id.mid(digits).left(18).toLongLong(&ok);
    return ok ? number : -1;
}

template <typename Map> void forgetIn(Map &map, const QString &prefix)
{
    for (auto it = map.begin(); it != map.end();) {
        if (it.key().startsWith(prefix))
            it = map.erase(it);
        else
            ++it;
    }
}

} // namespace

void ChatTracker::remember(List &list, const QString &what)
{
    if (what.isEmpty() || list.seen.contains(what))
        return;
    list.seen.insert(what);
    list.order.push_back(what);
    while (list.order.size() > RememberedRows) {
        list.seen.remove(list.order.front());
        list.order.pop_front();
    }
}

bool ChatTracker::seenBefore(List &list, const AccessibleNode &row)
{
    // A row with an id is the same row only by its id: the same words said
    // twice are two messages.
    const QString id = rowId(row);
    const QString text = rowText(row);
    const bool seen = id.isEmpty() ? !text.isEmpty() && list.seen.contains(text) : list.seen.contains(id);
    remember(list, id);
    remember(list, text);
    list.newestIdNumber = std::max(list.newestIdNumber, idNumber(row));
    return seen;
}

bool ChatTracker::isRedraw(const List &list, const QList<AccessibleNode> &rows, qint64 nowMs) const
{
    if (rows.size() >= BurstRows)
        return true;
    if (nowMs >= list.redrawUntil)
        return false;
    if (list.removedSinceAdded >= RedrawRemovals)
        return true;
    // Rows drawn again come with rows shown before; the page's next message
    // comes on its own, at most with a marker.
    return std::any_of(rows.begin(), rows.end(), [&list](const AccessibleNode &row) {
        if (chatshapes::readRow(row).kind != chatshapes::Row::Kind::Message)
            return false;
        const QString id = rowId(row);
        return list.seen.contains(id.isEmpty() ? rowText(row) : id);
    });
}

void ChatTracker::sightList(const QString &key, const AccessibleNode &list, const QStringList &excluded)
{
    List &known = m_lists[key];
    for (const AccessibleNode &row : list.children) {
        if (!excluded.contains(row.path))
            seenBefore(known, row);
    }
}

QList<ChatArrival> ChatTracker::rowsAdded(const QString &key, const QList<AccessibleNode> &rows, bool busy,
                                          qint64 nowMs)
{
    QList<ChatArrival> arrivals;
    const auto found = m_lists.find(key);
    if (found == m_lists.end())
        return arrivals;
    List &list = *found;
    if (busy) {
        for (const AccessibleNode &row : rows) {
            if (!list.waiting.contains(row.path))
                list.waiting << row.path;
        }
        return arrivals;
    }
    // Rows still empty are filled in later, and read again then: they tell
    // nothing yet of what is drawn.
    QList<AccessibleNode> shown;
    for (const AccessibleNode &row : rows) {
        if (chatshapes::readRow(row).kind != chatshapes::Row::Kind::Empty)
            shown << row;
    }
    if (shown.isEmpty())
        return arrivals;
    const bool redrawn = isRedraw(list, shown, nowMs);
    if (list.removedSinceAdded >= RedrawRemovals && nowMs < list.redrawUntil)
        list.redrawUntil = nowMs + RedrawMs;
    list.removedSinceAdded = 0;
    const bool redrawing = nowMs < list.redrawUntil;
    for (const AccessibleNode &row : shown) {
        const chatshapes::Row read = chatshapes::readRow(row);
        const qint64 newestBefore = list.newestIdNumber;
        if (seenBefore(list, row) || redrawn || read.kind != chatshapes::Row::Kind::Message)
            continue;
        // While the list is drawn again only a row counting past all shown
        // is surely new; the drawing is over then.
        if (redrawing) {
            if (idNumber(row) < 0 || idNumber(row) <= newestBefore)
                continue;
            list.redrawUntil = 0;
        }
        ChatArrival arrival;
        arrival.shape = ChatArrival::Shape::LiveList;
        arrival.sender = read.sender;
        arrival.text = read.body;
        arrivals << arrival;
    }
    return arrivals;
}

void ChatTracker::rowsRemoved(const QString &key, int count, qint64 nowMs)
{
    if (const auto found = m_lists.find(key); found != m_lists.end()) {
        // Rows taken away now and then (a message deleted) are no drawing.
        if (nowMs - found->removedAtMs > RedrawMs)
            found->removedSinceAdded = 0;
        found->removedAtMs = nowMs;
        found->removedSinceAdded += count;
        if (found->removedSinceAdded >= RedrawRemovals)
            found->redrawUntil = nowMs + RedrawMs;
    }
}

QStringList ChatTracker::takeRowsWaiting(const QString &key)
{
    const auto found = m_lists.find(key);
    return found == m_lists.end() ? QStringList() : std::exchange(found->waiting, {});
}

void ChatTracker::sightLog(const QString &key, const QString &text)
{
    QString told;
    // What follows the last line end is not a line yet: told when it is.
    chatshapes::addedLines(QString(), text, &told);
    m_logs.insert(key, told);
}

QList<ChatArrival> ChatTracker::logNow(const QString &key, const QString &text)
{
    const auto found = m_logs.find(key);
    if (found == m_logs.end())
        return {};
    QString told;
    const QString added = chatshapes::addedLines(*found, text, &told);
    *found = told;
    if (added.isEmpty())
        return {};
    ChatArrival arrival;
    arrival.shape = ChatArrival::Shape::GrowingLog;
    arrival.text = added;
    return {arrival};
}

void ChatTracker::sightChatRow(const QString &key, const AccessibleNode &row)
{
    const auto read = chatshapes::readChatListRow(row);
    m_chatRows.insert(key, read ? read->sender + QLatin1Char('\n') + read->message : QString());
}

QList<ChatArrival> ChatTracker::chatRowNow(const QString &key, const AccessibleNode &row)
{
    const auto found = m_chatRows.find(key);
    const auto read = chatshapes::readChatListRow(row);
    if (found == m_chatRows.end() || !read)
        return {};
    const QString shown = read->sender + QLatin1Char('\n') + read->message;
    if (shown == *found)
        return {};
    *found = shown;
    ChatArrival arrival;
    arrival.shape = ChatArrival::Shape::ChatList;
    arrival.conversation = read->name;
    arrival.sender = read->sender.isEmpty() ? read->name : read->sender;
    arrival.text = read->message;
    return {arrival};
}

void ChatTracker::forget(const QString &prefix)
{
    forgetIn(m_lists, prefix);
    forgetIn(m_logs, prefix);
    forgetIn(m_chatRows, prefix);
}

void ChatTracker::clear()
{
    m_lists.clear();
    m_logs.clear();
    m_chatRows.clear();
}

} // namespace vocalia

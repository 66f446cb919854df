#include "platform/accessibility/chattracker.h"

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
    return seen;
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
    const bool redrawn = rows.size() >= BurstRows || nowMs < list.redrawUntil;
    for (const AccessibleNode &row : rows) {
        // A row still empty is filled in later, and read again then.
        const chatshapes::Row read = chatshapes::readRow(row);
        if (read.kind == chatshapes::Row::Kind::Empty)
            continue;
        if (seenBefore(list, row) || redrawn || read.kind != chatshapes::Row::Kind::Message)
            continue;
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
    if (const auto found = m_lists.find(key); found != m_lists.end() && count >= RedrawRemovals)
        found->redrawUntil = nowMs + RedrawMs;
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

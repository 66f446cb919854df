#pragma once

#include "platform/accessibility/chatshapes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>

namespace vocalia {

// What the chat shapes of followed programs showed, and what of it is new.
// Fed the first sighting of each live list, growing log and chat list row
// (remembered, never told) and then what their programs announced; hands
// out one arrival per message (program, conversation and time left for the
// caller to fill in). Knows nothing of the bus: every shape is keyed by a
// string the caller chooses (its program and path).
class ChatTracker
{
public:
    // A burst of this many rows at once is a list drawn again.
    static constexpr int BurstRows = 4;
    // A list that lost this many rows since rows were last added to it is
    // being drawn again (a channel switch): the rows added next, and for a
    // while after those that come with a row shown before or in a burst, are
    // not new. A row added alone in that while is new only when its id
    // counts past every id the list showed (the page's next message).
    static constexpr int RedrawRemovals = 3;
    static constexpr qint64 RedrawMs = 1500;
    // What a list remembers of the rows it has shown.
    static constexpr int RememberedRows = 4000;

    // Live lists.
    bool knowsList(const QString &key) const { return m_lists.contains(key); }
    // excluded: rows (by path) just announced, which are not seen yet.
    void sightList(const QString &key, const AccessibleNode &list, const QStringList &excluded = {});
    // The rows announced added, as read now; busy: the list says it is
    // being filled (its rows are read again when it is done).
    QList<ChatArrival> rowsAdded(const QString &key, const QList<AccessibleNode> &rows, bool busy,
                                 qint64 nowMs);
    void rowsRemoved(const QString &key, int count, qint64 nowMs);
    // The rows added while the list was busy, by path, taken.
    QStringList takeRowsWaiting(const QString &key);

    // Growing logs: the text when first seen, then as it reads now.
    bool knowsLog(const QString &key) const { return m_logs.contains(key); }
    void sightLog(const QString &key, const QString &text);
    QList<ChatArrival> logNow(const QString &key, const QString &text);

    // Chat list rows.
    bool knowsChatRow(const QString &key) const { return m_chatRows.contains(key); }
    void sightChatRow(const QString &key, const AccessibleNode &row);
    QList<ChatArrival> chatRowNow(const QString &key, const AccessibleNode &row);

    // Forgets every shape whose key starts with prefix (a program gone).
    void forget(const QString &prefix);
    void clear();

private:
    struct List
    {
        QSet<QString> seen; // ids and texts of rows shown
        std::deque<QString> order;
        qint64 redrawUntil = 0;
        int removedSinceAdded = 0;
        qint64 removedAtMs = 0;
        // The greatest number an id of a row shown ended in.
        qint64 newestIdNumber = -1;
        QStringList waiting;
    };

    void remember(List &list, const QString &what);
    // Whether the row was shown before (by its id or its text); remembers it.
    bool seenBefore(List &list, const AccessibleNode &row);
    // Whether rows added now are the list drawn again.
    bool isRedraw(const List &list, const QList<AccessibleNode> &rows, qint64 nowMs) const;

    QHash<QString, List> m_lists;
    QHash<QString, QString> m_logs;
    QHash<QString, QString> m_chatRows; // the newest message shown
};

} // namespace vocalia

#pragma once

#include "base/notificationwatch.h"

#include <QList>

#include <optional>

namespace vocalia {

// The notifications waiting for the reader, kept within bounds whatever a
// program posts: each text is cut to TextLimit characters, and past
// PendingLimit waiting ones the oldest go (said once per run in the log).
class NotificationQueue
{
public:
    static constexpr int TextLimit = 2000;
    static constexpr int PendingLimit = 200;

    void push(DesktopNotification notification);
    QList<DesktopNotification> take();
    void clear() { m_pending.clear(); }
    qsizetype size() const { return m_pending.size(); }

private:
    QList<DesktopNotification> m_pending;
    bool m_overflowNoted = false;
};

// text cut to at most limit characters, never between the halves of a
// surrogate pair.
QString cutText(const QString &text, qsizetype limit);

// A notification's text as it comes off the bus (UTF-8, ended by a zero
// byte); nothing when it is not well-formed. Only as much of its start is
// decoded as NotificationQueue keeps.
std::optional<QString> notificationText(const char *utf8);

} // namespace vocalia

#include "base/notificationqueue.h"

#include "base/transcript.h"

namespace vocalia {

QString cutText(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype end = limit;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.first(end);
}

void NotificationQueue::push(DesktopNotification notification)
{
    notification.appName = cutText(notification.appName, TextLimit);
    notification.summary = cutText(notification.summary, TextLimit);
    notification.body = cutText(notification.body, TextLimit);
    if (m_pending.size() >= PendingLimit) {
        m_pending.removeFirst();
        if (!m_overflowNoted) {
            m_overflowNoted = true;
            Transcript::instance().note(
                QStringLiteral("More than %1 desktop notifications are waiting; the oldest are dropped.")
                    .arg(PendingLimit));
        }
    }
    m_pending.append(std::move(notification));
}

QList<DesktopNotification> NotificationQueue::take()
{
    return std::exchange(m_pending, {});
}

} // namespace vocalia

#include "base/notificationqueue.h"

#include "base/transcript.h"

#include <QStringDecoder>

#include <cstring>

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

std::optional<QString> notificationText(const char *utf8)
{
    // Enough bytes for TextLimit characters.
    constexpr qsizetype MaxBytes = qsizetype(NotificationQueue::TextLimit) * 4;
    qsizetype length = qsizetype(std::strlen(utf8));
    if (length > MaxBytes) {
        length = MaxBytes;
        // Not inside a character's continuation bytes.
        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
            --length;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(utf8, length));
    if (decoder.hasError())
        return std::nullopt;
    return text;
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

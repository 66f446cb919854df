#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace vocalia::test {

// Debian's notification service (notification-daemon) on a test's own
// desktop session, and notify-send posting to it as chat programs do.
class NotificationDaemon
{
public:
    NotificationDaemon() = default;
    ~NotificationDaemon();
    NotificationDaemon(const NotificationDaemon &) = delete;
    NotificationDaemon &operator=(const NotificationDaemon &) = delete;

    static bool missing();
    // Starts the service and waits until it owns its bus name. Empty when
    // it does; otherwise why not.
    QString start(const QProcessEnvironment &session);
    void stop();

private:
    QProcess m_process;
};

// Posts a notification with notify-send from a process of its own; true
// when notify-send succeeded.
bool NotifySend(const QProcessEnvironment &session, const QString &appName, const QString &summary,
                const QString &body);
// Posts as NotifySend() does, in place of the notification replaces (0 for
// none), as a chat program keeps one notification per conversation. The
// service holds only so many at a time. The new notification's id; 0 when
// notify-send failed.
quint32 NotifySendInPlace(const QProcessEnvironment &session, const QString &appName, const QString &summary,
                          const QString &body, quint32 replaces);

} // namespace vocalia::test

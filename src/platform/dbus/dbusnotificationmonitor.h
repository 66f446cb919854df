#pragma once

#include "base/notificationqueue.h"
#include "base/notificationwatch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;
struct DBusConnection;
struct DBusMessage;

namespace vocalia {

// Watches the desktop notifications on the session bus: a connection of its
// own becomes a bus monitor for the Notify calls programs make to the
// notification service, and reads them from the Qt event loop. The service
// itself is not needed, and nothing is ever sent to the programs.
class DbusNotificationMonitor : public QObject, public NotificationWatch
{
    Q_OBJECT
public:
    // busAddress: the bus to watch; empty for the session bus of the
    // environment (DBUS_SESSION_BUS_ADDRESS).
    explicit DbusNotificationMonitor(const QString &busAddress = QString(), QObject *parent = nullptr);
    ~DbusNotificationMonitor() override;

    void startWatching() override;
    void stopWatching() override;
    QList<DesktopNotification> takeNotifications() override;

    bool watching() const { return m_connection != nullptr; }

private:
    struct ConnectionCloser
    {
        void operator()(DBusConnection *connection) const;
    };
    using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;

    // Empty when the connection is a monitor now; otherwise why not.
    QString becomeMonitor();
    void readBus();
    void take(DBusMessage *message);
    void closeConnection();
    void fail(const QString &reason);

    QString m_busAddress;
    Connection m_connection;
    QSocketNotifier *m_notifier = nullptr;
    NotificationQueue m_queue;
    QElapsedTimer m_sinceFailure;
    bool m_failureNoted = false;
    bool m_arrivalPosted = false;
};

} // namespace vocalia

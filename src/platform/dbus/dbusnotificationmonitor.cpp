#include "platform/dbus/dbusnotificationmonitor.h"

#include "base/logcategories.h"
#include "base/transcript.h"

#include <QSocketNotifier>

#include <optional>

#include <dbus/dbus.h>

namespace vocalia {

namespace {

constexpr char NotificationsInterface[] = "org.freedesktop.Notifications";
constexpr char NotifyMember[] = "Notify";
constexpr int MonitorCallTimeoutMs = 2000;
// A bus that could not be watched is tried again no sooner than this.
constexpr int RetryMs = 10000;

struct ErrorHolder
{
    DBusError error;
    ErrorHolder() { dbus_error_init(&error); }
    ~ErrorHolder() { dbus_error_free(&error); }
    ErrorHolder(const ErrorHolder &) = delete;
    ErrorHolder &operator=(const ErrorHolder &) = delete;
    QString text() const { return QString::fromUtf8(error.message ? error.message : error.name); }
};

struct MessageUnref
{
    void operator()(DBusMessage *message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// The next argument as a string; nothing when it is of another type or
// broken.
std::optional<QString> nextString(DBusMessageIter &args)
{
    if (dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING)
        return std::nullopt;
    const char *value = nullptr;
    dbus_message_iter_get_basic(&args, &value);
    dbus_message_iter_next(&args);
    return value ? notificationText(value) : std::nullopt;
}

} // namespace

void DbusNotificationMonitor::ConnectionCloser::operator()(DBusConnection *connection) const
{
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
}

DbusNotificationMonitor::DbusNotificationMonitor(const QString &busAddress, QObject *parent)
    : QObject(parent), m_busAddress(busAddress)
{
}

DbusNotificationMonitor::~DbusNotificationMonitor()
{
    stopWatching();
}

void DbusNotificationMonitor::startWatching()
{
    if (m_connection || (m_sinceFailure.isValid() && m_sinceFailure.elapsed() < RetryMs))
        return;
    const QString failure = becomeMonitor();
    if (!failure.isEmpty()) {
        fail(failure);
        return;
    }
    m_sinceFailure.invalidate();
    int fd = -1;
    dbus_connection_get_unix_fd(m_connection.get(), &fd);
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DbusNotificationMonitor::readBus);
    Transcript::instance().note(QStringLiteral("Watching the desktop notifications."));
    // Calls that came with the monitor's answer are already read.
    readBus();
}

QString DbusNotificationMonitor::becomeMonitor()
{
    const QByteArray address =
        m_busAddress.isEmpty() ? qgetenv("DBUS_SESSION_BUS_ADDRESS") : m_busAddress.toUtf8();
    if (address.isEmpty())
        return QStringLiteral("there is no session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
    ErrorHolder error;
    Connection connection(dbus_connection_open_private(address.constData(), &error.error));
    if (!connection)
        return QStringLiteral("the session bus cannot be reached: ") + error.text();
    dbus_connection_set_exit_on_disconnect(connection.get(), FALSE);
    if (!dbus_bus_register(connection.get(), &error.error))
        return QStringLiteral("the session bus does not take the connection: ") + error.text();

    Message call(dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus.Monitoring", "BecomeMonitor"));
    if (!call)
        return QStringLiteral("out of memory");
    const QByteArray rule = QByteArrayLiteral("type='method_call',interface='") + NotificationsInterface +
                            QByteArrayLiteral("',member='") + NotifyMember + '\'';
    const char *rules[] = {rule.constData()};
    const char **rulesArg = rules;
    const dbus_uint32_t flags = 0;
    if (!dbus_message_append_args(call.get(), DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &rulesArg, 1,
                                  DBUS_TYPE_UINT32, &flags, DBUS_TYPE_INVALID))
        return QStringLiteral("out of memory");
    Message reply(dbus_connection_send_with_reply_and_block(connection.get(), call.get(),
                                                            MonitorCallTimeoutMs, &error.error));
    if (!reply)
        return QStringLiteral("the session bus does not let the program watch it: ") + error.text();
    m_connection = std::move(connection);
    return QString();
}

void DbusNotificationMonitor::stopWatching()
{
    closeConnection();
    m_queue.clear();
}

void DbusNotificationMonitor::closeConnection()
{
    // It may be the notifier's own signal that brought us here.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    m_connection.reset();
}

QList<DesktopNotification> DbusNotificationMonitor::takeNotifications()
{
    return m_queue.take();
}

void DbusNotificationMonitor::readBus()
{
    if (!m_connection)
        return;
    if (!dbus_connection_read_write(m_connection.get(), 0) ||
        !dbus_connection_get_is_connected(m_connection.get())) {
        // Take what arrived before the bus went.
        while (Message message{dbus_connection_pop_message(m_connection.get())})
            take(message.get());
        fail(QStringLiteral("the session bus closed the connection"));
        return;
    }
    const qsizetype before = m_queue.size();
    while (Message message{dbus_connection_pop_message(m_connection.get())})
        take(message.get());
    // The reader runs later from the event loop, never from inside this
    // read: the watch may be stopped in a pass.
    if (m_queue.size() != before && !m_arrivalPosted) {
        m_arrivalPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_arrivalPosted = false;
                tellArrival();
            },
            Qt::QueuedConnection);
    }
}

void DbusNotificationMonitor::take(DBusMessage *message)
{
    if (!dbus_message_is_method_call(message, NotificationsInterface, NotifyMember))
        return;
    DBusMessageIter args;
    if (!dbus_message_iter_init(message, &args))
        return;
    const std::optional<QString> appName = nextString(args);
    if (!appName || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_UINT32)
        return;
    dbus_uint32_t replaces = 0;
    dbus_message_iter_get_basic(&args, &replaces);
    dbus_message_iter_next(&args);
    const std::optional<QString> icon = nextString(args);
    const std::optional<QString> summary = nextString(args);
    const std::optional<QString> body = nextString(args);
    if (!icon || !summary || !body) {
        qCDebug(logging::notifications, "a notification from %s is not in the usual form; left out",
                qUtf8Printable(*appName));
        return;
    }
    qCDebug(logging::notifications, "notification from %s: %lld characters of summary, %lld of body",
            qUtf8Printable(*appName), qlonglong(summary->size()), qlonglong(body->size()));
    m_queue.push({*appName, *summary, *body, replaces});
}

void DbusNotificationMonitor::fail(const QString &reason)
{
    closeConnection();
    m_sinceFailure.start();
    if (m_failureNoted)
        return;
    m_failureNoted = true;
    const QString note = QStringLiteral("Desktop notifications cannot be read: ") + reason + u'.';
    qCWarning(logging::notifications, "%s", qPrintable(note));
    Transcript::instance().note(note);
}

} // namespace vocalia

#include "contactservice.h"

#include "platform/dbus/dbusmessengercontacts.h"

#include <QDBusConnection>
#include <QTimer>

#include <utility>

namespace vocalia::clients {

QString ContactService::signIn()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("no session bus");
    if (!m_signedIn && !bus.registerObject(QString::fromUtf16(messengerbus::ObjectPath), this,
                                           QDBusConnection::ExportAllSlots))
        return bus.lastError().message();
    m_signedIn = true;
    if (!bus.registerService(QString::fromUtf16(messengerbus::ServiceName)))
        return bus.lastError().message();
    return QString();
}

QString ContactService::signOut()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QString::fromUtf16(messengerbus::ServiceName));
    bus.unregisterObject(QString::fromUtf16(messengerbus::ObjectPath));
    m_signedIn = false;
    return QString();
}

int ContactService::MyContactsCount() const
{
    return static_cast<int>(m_names.size());
}

void ContactService::setNameDelay(int delayMs)
{
    m_nameDelayMs = delayMs;
    // Calls held unanswered are let go: their callers gave up long ago.
    m_unanswered.clear();
}

int ContactService::takeNamesAsked()
{
    return std::exchange(m_namesAsked, 0);
}

QString ContactService::MyContactFriendlyName(int index, const QDBusMessage &message)
{
    ++m_namesAsked;
    if (index < 0 || index >= m_names.size()) {
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(
            message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no contact %1").arg(index)));
        return QString();
    }
    if (m_nameDelayMs == 0)
        return m_names.at(index);
    message.setDelayedReply(true);
    if (m_nameDelayMs < 0) {
        m_unanswered << message;
        return QString();
    }
    QTimer::singleShot(m_nameDelayMs, this, [message, name = m_names.at(index)] {
        QDBusConnection::sessionBus().send(message.createReply(name));
    });
    return QString();
}

} // namespace vocalia::clients

#include "platform/dbusmessengercontacts.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace vocalia {

namespace {

QDBusMessage Call(const QDBusConnection &bus, const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromUtf16(messengerbus::ServiceName),
                                                       QString::fromUtf16(messengerbus::ObjectPath),
                                                       QString::fromUtf16(messengerbus::Interface), method);
    call.setArguments(arguments);
    // Blocks without running events: the reply or the time-out, nothing else.
    return bus.call(call, QDBus::Block, messengerbus::CallTimeoutMs);
}

} // namespace

DbusMessengerContacts::DbusMessengerContacts(QDBusConnection bus) : m_bus(std::move(bus)) {}

bool DbusMessengerContacts::Create()
{
    m_created = false;
    if (!m_bus.isConnected())
        return false;
    // Asked of the bus daemon directly: QDBusConnectionInterface would wait
    // the default 25 seconds on a stuck daemon.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << QString::fromUtf16(messengerbus::ServiceName);
    const QDBusMessage reply = m_bus.call(ask, QDBus::Block, messengerbus::CallTimeoutMs);
    m_created = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                reply.arguments().constFirst().toBool();
    return m_created;
}

int DbusMessengerContacts::Count() const
{
    if (!m_created)
        return 0;
    const QDBusMessage reply = Call(m_bus, QStringLiteral("MyContactsCount"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    bool ok = false;
    const int count = reply.arguments().constFirst().toInt(&ok);
    return ok && count > 0 ? count : 0;
}

std::optional<QString> DbusMessengerContacts::FriendlyName(int index) const
{
    if (!m_created)
        return std::nullopt;
    const QDBusMessage reply = Call(m_bus, QStringLiteral("MyContactFriendlyName"), {index});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        reply.arguments().constFirst().userType() != QMetaType::QString)
        return std::nullopt;
    return reply.arguments().constFirst().toString();
}

} // namespace vocalia

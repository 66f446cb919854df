#include "support/hexchatremote.h"

#include <QDBusMessage>
#include <QUuid>

namespace vocalia::test {

namespace {

constexpr int CallTimeoutMs = 10000;

QDBusMessage call(const QDBusConnection &bus, const QString &owner, const QString &path,
                  const QString &interface, const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(owner, path, interface, method);
    message.setArguments(arguments);
    message.setAutoStartService(false);
    return bus.call(message, QDBus::Block, CallTimeoutMs);
}

bool answered(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

} // namespace

bool HexChatRemote::connect(const QString &busAddress)
{
    m_connectionName = QStringLiteral("hexchat-remote-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    if (!m_bus.isConnected())
        return false;
    const QDBusMessage owner =
        call(m_bus, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
             QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"),
             {QStringLiteral("org.hexchat.service")});
    if (!answered(owner))
        return false;
    m_owner = owner.arguments().constFirst().toString();
    const QDBusMessage path = call(m_bus, m_owner, QStringLiteral("/org/hexchat/Remote"),
                                   QStringLiteral("org.hexchat.connection"), QStringLiteral("Connect"),
                                   {QStringLiteral("test"), QStringLiteral("Test"),
                                    QStringLiteral("The test's user"), QStringLiteral("1")});
    if (!answered(path))
        return false;
    m_path = path.arguments().constFirst().toString();
    return !m_path.isEmpty();
}

bool HexChatRemote::command(const QString &channel, const QString &command)
{
    if (m_path.isEmpty())
        return false;
    const QString plugin = QStringLiteral("org.hexchat.plugin");
    const QDBusMessage context =
        call(m_bus, m_owner, m_path, plugin, QStringLiteral("FindContext"), {QString(), channel});
    if (!answered(context) || context.arguments().constFirst().toUInt() == 0)
        return false;
    const QDBusMessage set = call(m_bus, m_owner, m_path, plugin, QStringLiteral("SetContext"),
                                  {context.arguments().constFirst()});
    if (!answered(set) || !set.arguments().constFirst().toBool())
        return false;
    return call(m_bus, m_owner, m_path, plugin, QStringLiteral("Command"), {command}).type() ==
           QDBusMessage::ReplyMessage;
}

HexChatRemote::~HexChatRemote()
{
    if (m_connectionName.isEmpty())
        return;
    m_bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_connectionName);
}

} // namespace vocalia::test

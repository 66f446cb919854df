#include "platform/dbus/dbusmessengercontacts.h"

#include "base/logcategories.h"
#include "base/transcript.h"

#include <QDBusError>

#include <algorithm>

namespace vocalia {

namespace {

bool noAnswer(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return false;
    const QDBusError::ErrorType error = QDBusError(reply).type();
    return error == QDBusError::NoReply || error == QDBusError::Timeout || error == QDBusError::TimedOut;
}

} // namespace

DbusMessengerContacts::DbusMessengerContacts(QDBusConnection bus) : m_bus(std::move(bus)) {}

bool DbusMessengerContacts::connectToClient()
{
    m_created = false;
    m_gaveUp = false;
    m_namesRead = 0;
    m_count = 0;
    m_listing = QDeadlineTimer(messengerbus::ListingTimeoutMs);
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

std::optional<QDBusMessage> DbusMessengerContacts::call(const QString &method,
                                                        const QVariantList &arguments) const
{
    if (!m_created || m_gaveUp)
        return std::nullopt;
    const qint64 left = m_listing.remainingTime();
    if (left == 0) {
        giveUp();
        return std::nullopt;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromUtf16(messengerbus::ServiceName), QString::fromUtf16(messengerbus::ObjectPath),
        QString::fromUtf16(messengerbus::Interface), method);
    message.setArguments(arguments);
    // Blocks without running events: the reply or the time-out, nothing else.
    const auto timeout = static_cast<int>(std::min<qint64>(left, messengerbus::CallTimeoutMs));
    QDBusMessage reply = m_bus.call(message, QDBus::Block, timeout);
    if (noAnswer(reply)) {
        giveUp();
        return std::nullopt;
    }
    return reply;
}

void DbusMessengerContacts::giveUp() const
{
    if (m_gaveUp)
        return;
    m_gaveUp = true;
    const QString text =
        QStringLiteral("MSN Messenger does not answer (%1 of %2 contact names read); the buddy list holds "
                       "only those. Switch to MSN again once the messenger answers.")
            .arg(m_namesRead)
            .arg(m_count);
    qCWarning(logging::dbus, "%s", qPrintable(text));
    Transcript::instance().note(text);
}

int DbusMessengerContacts::count() const
{
    const std::optional<QDBusMessage> reply = call(QStringLiteral("MyContactsCount"));
    if (!reply || reply->type() != QDBusMessage::ReplyMessage || reply->arguments().isEmpty())
        return 0;
    bool ok = false;
    const int count = reply->arguments().constFirst().toInt(&ok);
    m_count = ok && count > 0 ? count : 0;
    return m_count;
}

std::optional<QString> DbusMessengerContacts::friendlyName(int index) const
{
    const std::optional<QDBusMessage> reply = call(QStringLiteral("MyContactFriendlyName"), {index});
    if (!reply || reply->type() != QDBusMessage::ReplyMessage || reply->arguments().isEmpty() ||
        reply->arguments().constFirst().userType() != QMetaType::QString)
        return std::nullopt;
    ++m_namesRead;
    return reply->arguments().constFirst().toString();
}

} // namespace vocalia

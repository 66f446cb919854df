#include "platform/dbus/dbusprograminstance.h"

#include "base/logcategories.h"
#include "platform/dbus/dbusremotecontrol.h"

#include <QDBusError>
#include <QDBusMessage>

namespace vocalia {

namespace {

// RequestName's flag and answers, as the bus daemon numbers them.
constexpr uint DoNotQueue = 4;
constexpr uint PrimaryOwner = 1;
constexpr uint AlreadyOwner = 4;
// A later start asks again when the owner ends between its two questions.
constexpr int Attempts = 3;

QDBusMessage busDaemonCall(const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    return call;
}

bool noAnswer(QDBusError::ErrorType error)
{
    return error == QDBusError::NoReply || error == QDBusError::Timeout || error == QDBusError::TimedOut;
}

} // namespace

DbusProgramInstance::DbusProgramInstance(QDBusConnection bus, std::unique_ptr<ProgramInstance> fallback,
                                         QObject *parent)
    : ProgramInstance(parent), m_bus(std::move(bus)), m_fallback(std::move(fallback))
{
    if (m_fallback)
        connect(m_fallback.get(), &ProgramInstance::activationRequested, this,
                &ProgramInstance::activationRequested);
}

DbusProgramInstance::~DbusProgramInstance()
{
    if (m_registered)
        m_bus.unregisterObject(QString::fromUtf16(programbus::ObjectPath));
    // Let go at once, so that a start while this process ends owns the
    // name rather than asking a copy that is gone.
    if (m_owned)
        m_bus.call(
            busDaemonCall(QStringLiteral("ReleaseName"), {QString::fromUtf16(programbus::ServiceName)}),
            QDBus::Block, 1000);
}

void DbusProgramInstance::Activate()
{
    Q_EMIT activationRequested();
}

ProgramInstance::Claim DbusProgramInstance::claim()
{
    if (!m_bus.isConnected())
        return fallBack();
    // The object is there before the name: a later start may call at once.
    m_registered =
        m_bus.registerObject(QString::fromUtf16(programbus::ObjectPath), this,
                             QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAdaptors);
    if (!m_registered)
        return fallBack();
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        switch (requestName()) {
        case NameRequest::Owned:
            m_owned = true;
            return {};
        case NameRequest::Refused:
            return fallBack();
        case NameRequest::Taken:
            break;
        }
        const QDBusMessage reply =
            m_bus.call(QDBusMessage::createMethodCall(QString::fromUtf16(programbus::ServiceName),
                                                      QString::fromUtf16(programbus::ObjectPath),
                                                      QString::fromUtf16(programbus::Interface),
                                                      QStringLiteral("Activate")),
                       QDBus::Block, programbus::CallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return {Outcome::HandedOver, {}};
        // An owner that ended meanwhile, however the bus put it, leaves the
        // name free for this start.
        if (!nameHasOwner())
            continue;
        const QDBusError error(reply);
        if (noAnswer(error.type()))
            return {Outcome::Unreachable,
                    QStringLiteral("it does not answer on the session bus (asked for %1 seconds)")
                        .arg(programbus::CallTimeoutMs / 1000)};
        return {Outcome::Unreachable,
                QStringLiteral("it answers on the session bus with an error (%1)").arg(error.message())};
    }
    return {Outcome::Unreachable, QStringLiteral("it ended each time it was asked on the session bus")};
}

void DbusProgramInstance::offerCommands(RemoteCommands &commands)
{
    if (m_owned)
        new DbusRemoteControl(this, *this, m_bus, commands);
}

DbusProgramInstance::NameRequest DbusProgramInstance::requestName()
{
    const QDBusMessage reply =
        m_bus.call(busDaemonCall(QStringLiteral("RequestName"),
                                 {QString::fromUtf16(programbus::ServiceName), DoNotQueue}),
                   QDBus::Block, programbus::CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCWarning(logging::instance, "vocalia: the session bus does not give the program its name: %s",
                  qUtf8Printable(QDBusError(reply).message()));
        return NameRequest::Refused;
    }
    const uint answer = reply.arguments().constFirst().toUInt();
    return answer == PrimaryOwner || answer == AlreadyOwner ? NameRequest::Owned : NameRequest::Taken;
}

bool DbusProgramInstance::nameHasOwner()
{
    const QDBusMessage reply = m_bus.call(
        busDaemonCall(QStringLiteral("NameHasOwner"), {QString::fromUtf16(programbus::ServiceName)}),
        QDBus::Block, programbus::CallTimeoutMs);
    // A bus that cannot say leaves the owner standing.
    return reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
           reply.arguments().constFirst().toBool();
}

DbusProgramInstance::Claim DbusProgramInstance::fallBack()
{
    if (m_registered) {
        m_bus.unregisterObject(QString::fromUtf16(programbus::ObjectPath));
        m_registered = false;
    }
    return m_fallback ? m_fallback->claim() : Claim{};
}

} // namespace vocalia

#include "platform/dbus/dbusremoterequest.h"

#include "platform/dbus/dbusprograminstance.h"
#include "platform/dbus/dbusremotecontrol.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace vocalia {

namespace {

QString methodOf(RemoteRequest request)
{
    switch (request) {
    case RemoteRequest::Stop:
        return QStringLiteral("Stop");
    case RemoteRequest::Skip:
        return QStringLiteral("Skip");
    case RemoteRequest::Pause:
        return QStringLiteral("Pause");
    case RemoteRequest::Resume:
        return QStringLiteral("Resume");
    case RemoteRequest::Repeat:
        return QStringLiteral("RepeatLast");
    case RemoteRequest::Say:
        break;
    }
    return QStringLiteral("Speak");
}

} // namespace

QString sendRemoteRequest(RemoteRequest request, const QString &text)
{
    const QString notRunning = QStringLiteral("Vocalia is not running.");
    // No address, no bus: libdbus would otherwise start one of its own.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return QStringLiteral("Vocalia cannot be asked: there is no session bus.");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("Vocalia cannot be asked: the session bus cannot be reached.");
    const QString service = QString::fromUtf16(programbus::ServiceName);
    if (!bus.interface()->isServiceRegistered(service).value())
        return notRunning;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, QString::fromUtf16(programbus::ObjectPath),
                                       QString::fromUtf16(programbus::ControlInterface), methodOf(request));
    if (request == RemoteRequest::Say)
        call << text;
    const QDBusMessage reply = bus.call(call, QDBus::Block, programbus::CallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return QString();
    // It ended between the two questions.
    if (!bus.interface()->isServiceRegistered(service).value())
        return notRunning;
    return QStringLiteral("The running Vocalia did not take it: %1").arg(reply.errorMessage());
}

} // namespace vocalia

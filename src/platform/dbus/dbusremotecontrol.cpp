#include "platform/dbus/dbusremotecontrol.h"

#include "platform/dbus/dbusprograminstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

#include <unistd.h>

namespace vocalia {

namespace {
// Connections come and go; past this many remembered the list starts again.
constexpr qsizetype RememberedCallers = 1000;
} // namespace

DbusRemoteControl::DbusRemoteControl(QObject *registered, QDBusContext &call, QDBusConnection bus,
                                     RemoteCommands &commands)
    : QDBusAbstractAdaptor(registered), m_call(call), m_bus(std::move(bus)), m_commands(&commands)
{
    connect(&commands, &RemoteCommands::speakingChanged, this,
            [this](bool speaking) { tellChange(QStringLiteral("Speaking"), speaking); });
    connect(&commands, &RemoteCommands::pausedChanged, this,
            [this](bool paused) { tellChange(QStringLiteral("Paused"), paused); });
    connect(&commands, &RemoteCommands::messageSpoken, this, &DbusRemoteControl::MessageSpoken);
}

void DbusRemoteControl::tellChange(const QString &property, bool value)
{
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromUtf16(programbus::ObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QString::fromUtf16(programbus::ControlInterface) << QVariantMap{{property, value}}
           << QStringList();
    m_bus.send(signal);
}

bool DbusRemoteControl::callerIsOurUser()
{
    if (!m_call.calledFromDBus())
        return true;
    const QString caller = m_call.message().service();
    if (m_ourCallers.contains(caller))
        return true;
    const QDBusReply<uint> user = m_bus.interface()->serviceUid(caller);
    if (!user.isValid() || user.value() != ::getuid())
        return false;
    if (m_ourCallers.size() >= RememberedCallers)
        m_ourCallers.clear();
    m_ourCallers.insert(caller);
    return true;
}

RemoteCommands *DbusRemoteControl::allowedCommands()
{
    if (!callerIsOurUser()) {
        m_call.sendErrorReply(QDBusError::AccessDenied,
                              QStringLiteral("Only the user who runs Vocalia may control it."));
        return nullptr;
    }
    if (!m_commands) {
        m_call.sendErrorReply(QDBusError::Failed, QStringLiteral("Vocalia is closing."));
        return nullptr;
    }
    return m_commands.data();
}

void DbusRemoteControl::Speak(const QString &text)
{
    RemoteCommands *commands = allowedCommands();
    if (commands && commands->speak(text) == RemoteCommands::SpeakOutcome::Empty)
        m_call.sendErrorReply(QString::fromUtf16(programbus::NothingToSay),
                              QStringLiteral("There is nothing to say: the text is empty."));
}

void DbusRemoteControl::run(void (RemoteCommands::*command)())
{
    if (RemoteCommands *commands = allowedCommands())
        (commands->*command)();
}

void DbusRemoteControl::Stop()
{
    run(&RemoteCommands::stop);
}

void DbusRemoteControl::Skip()
{
    run(&RemoteCommands::skip);
}

void DbusRemoteControl::Pause()
{
    run(&RemoteCommands::pause);
}

void DbusRemoteControl::Resume()
{
    run(&RemoteCommands::resume);
}

void DbusRemoteControl::RepeatLast()
{
    run(&RemoteCommands::repeatLast);
}

} // namespace vocalia

#include "platform/dbus/kglobalaccelshortcuts.h"

#include "base/logcategories.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QKeySequence>

namespace vocalia {

namespace {
const QString Service = QStringLiteral("org.kde.kglobalaccel");
const QString Component = QStringLiteral("vocalia");
// The key is the action's own, not one loaded from the service's file.
constexpr uint SetPresent = 2;
constexpr uint NoAutoloading = 4;

QDBusMessage serviceCall(const QString &method)
{
    return QDBusMessage::createMethodCall(Service, QStringLiteral("/kglobalaccel"),
                                          QStringLiteral("org.kde.KGlobalAccel"), method);
}
} // namespace

KGlobalAccelShortcuts::KGlobalAccelShortcuts(const QDBusConnection &bus, QObject *parent)
    : ShortcutService(parent), m_bus(bus)
{
}

void KGlobalAccelShortcuts::probe()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << Service;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<bool> reply = *call;
        if (reply.isError() || !reply.value()) {
            Q_EMIT probed(false, reply.isError() ? reply.error().message() : QStringLiteral("not running"));
            return;
        }
        if (!m_listening)
            m_listening =
                m_bus.connect(Service, QStringLiteral("/component/") + Component,
                              QStringLiteral("org.kde.kglobalaccel.Component"),
                              QStringLiteral("globalShortcutPressed"), this, SLOT(takePress(QDBusMessage)));
        Q_EMIT probed(true, QString());
    });
}

QStringList KGlobalAccelShortcuts::actionId(GlobalCommand command) const
{
    return {Component, shortcutId(command), QStringLiteral("Vocalia"), shortcutDescription(command)};
}

void KGlobalAccelShortcuts::bind(const WantedKeys &keys)
{
    for (int i = 0; i < GlobalCommandCount; ++i) {
        const auto command = static_cast<GlobalCommand>(i);
        QDBusMessage registration = serviceCall(QStringLiteral("doRegister"));
        registration << actionId(command);
        m_bus.asyncCall(registration, CallTimeoutMs);
        QList<int> wanted;
        if (!keys[i].isEmpty())
            wanted << QKeySequence::fromString(keys[i], QKeySequence::PortableText)[0].toCombined();
        QDBusMessage set = serviceCall(QStringLiteral("setShortcut"));
        set << actionId(command) << QVariant::fromValue(wanted) << (SetPresent | NoAutoloading);
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(set, CallTimeoutMs), this);
        const QString key = keys[i];
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, command, wanted, key](QDBusPendingCallWatcher *call) {
                    call->deleteLater();
                    const QDBusPendingReply<QList<int>> reply = *call;
                    if (reply.isError())
                        Q_EMIT refused(command, QStringLiteral("The key %1 cannot be taken: the desktop's "
                                                               "shortcut service did not answer (%2).")
                                                    .arg(key, reply.error().message()));
                    else if (reply.value() != wanted)
                        Q_EMIT refused(command,
                                       QStringLiteral("The key %1 is already taken by another program; "
                                                      "choose another.")
                                           .arg(key));
                });
    }
}

void KGlobalAccelShortcuts::takePress(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).toString() != Component)
        return;
    for (int i = 0; i < GlobalCommandCount; ++i) {
        if (arguments.at(1).toString() == shortcutId(static_cast<GlobalCommand>(i)))
            Q_EMIT activated(static_cast<GlobalCommand>(i));
    }
}

} // namespace vocalia

#pragma once

#include "platform/dbus/shortcutservice.h"

#include <QDBusConnection>

class QDBusMessage;

namespace vocalia {

// Plasma's own keys for the whole desktop, org.kde.kglobalaccel on the
// session bus: each command an action of the component "vocalia"; a key
// the service gives another action is refused.
class KGlobalAccelShortcuts : public ShortcutService
{
    Q_OBJECT
public:
    static constexpr int CallTimeoutMs = 5000;

    explicit KGlobalAccelShortcuts(const QDBusConnection &bus, QObject *parent = nullptr);

    void probe() override;
    void bind(const WantedKeys &keys) override;
    QString name() const override { return QStringLiteral("org.kde.kglobalaccel"); }

private Q_SLOTS:
    void takePress(const QDBusMessage &message);

private:
    QStringList actionId(GlobalCommand command) const;

    QDBusConnection m_bus;
    bool m_listening = false;
};

} // namespace vocalia

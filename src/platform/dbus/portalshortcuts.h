#pragma once

#include "platform/dbus/shortcutservice.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QTimer>

#include <functional>

class QDBusMessage;

namespace vocalia {

// The desktop portal's GlobalShortcuts (org.freedesktop.portal.Desktop),
// which Plasma implements: the keys are bound in a session of the portal's;
// each change of the keys binds them afresh in a new session, as a portal
// may bind a session's keys only once. The portal answers a request with a
// Response signal on the request's own object; one that never comes ends
// the request after ResponseMs.
class PortalShortcuts : public ShortcutService
{
    Q_OBJECT
public:
    static constexpr int CallTimeoutMs = 5000;
    static constexpr int ResponseMs = 60000;

    explicit PortalShortcuts(const QDBusConnection &bus, QObject *parent = nullptr,
                             const QString &service = QStringLiteral("org.freedesktop.portal.Desktop"));

    void probe() override;
    void bind(const WantedKeys &keys) override;
    QString name() const override { return QStringLiteral("the GlobalShortcuts portal"); }

    // How long a request's answer is waited for (tests shorten it).
    void setResponseLimit(int ms) { m_responseLimit.setInterval(ms); }
    // The portal's form of a key: "CTRL+ALT+s".
    static QString portalTrigger(const QString &key);

private Q_SLOTS:
    void takeResponse(const QDBusMessage &message);
    void takeActivation(const QDBusMessage &message);

private:
    using Answer = std::function<void(uint response, const QVariantMap &results)>;
    void request(const QString &method, const QList<QVariant> &arguments, QVariantMap options, Answer answer);
    void createSession();
    void bindInSession();
    void refuseAll(const QString &why);

    QDBusConnection m_bus;
    QString m_service;
    WantedKeys m_keys;
    QString m_session;
    int m_tokens = 0;
    // The request awaited, its answer and its time limit.
    QString m_requestPath;
    Answer m_answer;
    QTimer m_responseLimit;
    // A change asked while a request was under way.
    bool m_bindAgain = false;
};

} // namespace vocalia

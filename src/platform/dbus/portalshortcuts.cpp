#include "platform/dbus/portalshortcuts.h"

#include "base/logcategories.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QKeySequence>

namespace vocalia {

namespace {
const QString DesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// One shortcut as the portal takes and gives them: its id and properties.
struct PortalShortcut
{
    QString id;
    QVariantMap properties;
};
using PortalShortcutList = QList<PortalShortcut>;

QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// The portal's path for what this connection asks with token.
QString objectPath(const QDBusConnection &bus, const QString &kind, const QString &token)
{
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("%1/%2/%3/%4").arg(DesktopPath, kind, sender, token);
}
} // namespace

} // namespace vocalia

Q_DECLARE_METATYPE(vocalia::PortalShortcut)

namespace vocalia {

PortalShortcuts::PortalShortcuts(const QDBusConnection &bus, QObject *parent, const QString &service)
    : ShortcutService(parent), m_bus(bus), m_service(service)
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcutList>();
    m_responseLimit.setSingleShot(true);
    m_responseLimit.setInterval(ResponseMs);
    connect(&m_responseLimit, &QTimer::timeout, this, [this] {
        m_requestPath.clear();
        Answer answer = std::exchange(m_answer, nullptr);
        if (answer)
            answer(2, {{QStringLiteral("why"), QStringLiteral("the desktop portal did not answer")}});
    });
}

QString PortalShortcuts::portalTrigger(const QString &key)
{
    const QKeySequence sequence = QKeySequence::fromString(key, QKeySequence::PortableText);
    if (sequence.isEmpty())
        return {};
    const QKeyCombination combination = sequence[0];
    QStringList parts;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("CTRL");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("ALT");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("SHIFT");
    if (modifiers & Qt::MetaModifier)
        parts << QStringLiteral("LOGO");
    // The key by its XKB name: letters in lower case, the few Qt names
    // that differ given as XKB has them.
    QString name = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    static const QHash<QString, QString> xkbNames{{QStringLiteral("Esc"), QStringLiteral("Escape")},
                                                  {QStringLiteral("Del"), QStringLiteral("Delete")},
                                                  {QStringLiteral("Ins"), QStringLiteral("Insert")},
                                                  {QStringLiteral("PgUp"), QStringLiteral("Prior")},
                                                  {QStringLiteral("PgDown"), QStringLiteral("Next")},
                                                  {QStringLiteral("Backspace"), QStringLiteral("BackSpace")}};
    name = xkbNames.value(name, name.size() == 1 ? name.toLower() : name);
    parts << name;
    return parts.join(u'+');
}

void PortalShortcuts::probe()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(
        m_service, DesktopPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << Interface << QStringLiteral("version");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QVariant> reply = *call;
        if (reply.isError()) {
            Q_EMIT probed(false, reply.error().message());
            return;
        }
        m_bus.connect(m_service, DesktopPath, Interface, QStringLiteral("Activated"), this,
                      SLOT(takeActivation(QDBusMessage)));
        Q_EMIT probed(true, QString());
    });
}

void PortalShortcuts::request(const QString &method, const QList<QVariant> &arguments, QVariantMap options,
                              Answer answer)
{
    const QString token = QStringLiteral("vocalia%1").arg(++m_tokens);
    options.insert(QStringLiteral("handle_token"), token);
    // Listened for before asking: the answer may come before the call's reply.
    m_requestPath = objectPath(m_bus, QStringLiteral("request"), token);
    m_answer = std::move(answer);
    m_bus.connect(m_service, m_requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                  QStringLiteral("Response"), this, SLOT(takeResponse(QDBusMessage)));
    m_responseLimit.start();
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, DesktopPath, Interface, method);
    call.setArguments(arguments + QList<QVariant>{options});
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *pending) {
        pending->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *pending;
        if (!reply.isError() || !m_answer)
            return;
        m_responseLimit.stop();
        m_requestPath.clear();
        std::exchange(m_answer, nullptr)(2, {{QStringLiteral("why"), reply.error().message()}});
    });
}

void PortalShortcuts::takeResponse(const QDBusMessage &message)
{
    if (message.path() != m_requestPath || !m_answer || message.arguments().size() < 2)
        return;
    m_responseLimit.stop();
    m_requestPath.clear();
    const uint response = message.arguments().at(0).toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(message.arguments().at(1));
    std::exchange(m_answer, nullptr)(response, results);
}

void PortalShortcuts::bind(const WantedKeys &keys)
{
    m_keys = keys;
    // One request at a time: the keys are bound again once it is answered.
    if (m_answer) {
        m_bindAgain = true;
        return;
    }
    createSession();
}

void PortalShortcuts::createSession()
{
    m_bindAgain = false;
    if (!m_session.isEmpty()) {
        m_bus.asyncCall(QDBusMessage::createMethodCall(m_service, m_session,
                                                       QStringLiteral("org.freedesktop.portal.Session"),
                                                       QStringLiteral("Close")),
                        CallTimeoutMs);
        m_session.clear();
    }
    const QString token = QStringLiteral("vocalia_session%1").arg(m_tokens + 1);
    request(
        QStringLiteral("CreateSession"), {}, {{QStringLiteral("session_handle_token"), token}},
        [this](uint response, const QVariantMap &results) {
            const QVariant handle = results.value(QStringLiteral("session_handle"));
            m_session = handle.canConvert<QDBusObjectPath>() ? qvariant_cast<QDBusObjectPath>(handle).path()
                                                             : handle.toString();
            if (response != 0 || m_session.isEmpty()) {
                refuseAll(
                    results.value(QStringLiteral("why"), QStringLiteral("it refused a session")).toString());
                return;
            }
            bindInSession();
        });
}

void PortalShortcuts::bindInSession()
{
    PortalShortcutList shortcuts;
    for (int i = 0; i < GlobalCommandCount; ++i) {
        if (m_keys[i].isEmpty())
            continue;
        const auto command = static_cast<GlobalCommand>(i);
        shortcuts.append({shortcutId(command),
                          {{QStringLiteral("description"), shortcutDescription(command)},
                           {QStringLiteral("preferred_trigger"), portalTrigger(m_keys[i])}}});
    }
    const QList<QVariant> arguments{QVariant::fromValue(QDBusObjectPath(m_session)),
                                    QVariant::fromValue(shortcuts), QString()};
    request(QStringLiteral("BindShortcuts"), arguments, {},
            [this](uint response, const QVariantMap &results) {
                if (m_bindAgain) {
                    createSession();
                    return;
                }
                if (response != 0) {
                    refuseAll(results.value(QStringLiteral("why"), QStringLiteral("they were not confirmed"))
                                  .toString());
                    return;
                }
                const auto bound = qdbus_cast<PortalShortcutList>(results.value(QStringLiteral("shortcuts")));
                for (int i = 0; i < GlobalCommandCount; ++i) {
                    const auto command = static_cast<GlobalCommand>(i);
                    const bool given =
                        std::any_of(bound.begin(), bound.end(), [&](const PortalShortcut &shortcut) {
                            return shortcut.id == shortcutId(command);
                        });
                    if (!m_keys[i].isEmpty() && !given)
                        Q_EMIT refused(command,
                                       QStringLiteral("The desktop did not give the key %1 to Vocalia; "
                                                      "choose another, or set it in the desktop's settings.")
                                           .arg(m_keys[i]));
                }
            });
}

void PortalShortcuts::refuseAll(const QString &why)
{
    qCWarning(logging::dbus, "the desktop portal took no keys: %s", qUtf8Printable(why));
    for (int i = 0; i < GlobalCommandCount; ++i) {
        if (!m_keys[i].isEmpty())
            Q_EMIT refused(static_cast<GlobalCommand>(i),
                           QStringLiteral("The key %1 cannot be taken: the desktop portal refused it (%2).")
                               .arg(m_keys[i], why));
    }
}

void PortalShortcuts::takeActivation(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || qvariant_cast<QDBusObjectPath>(arguments.at(0)).path() != m_session)
        return;
    for (int i = 0; i < GlobalCommandCount; ++i) {
        if (arguments.at(1).toString() == shortcutId(static_cast<GlobalCommand>(i)))
            Q_EMIT activated(static_cast<GlobalCommand>(i));
    }
}

} // namespace vocalia

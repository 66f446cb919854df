#include "platform/dbus/hexchatwatch.h"

#include "base/buildinfo.h"
#include "base/logcategories.h"
#include "base/transcript.h"

#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDateTime>
#include <QTimer>

namespace vocalia {

namespace {

constexpr char16_t ServiceName[] = u"org.hexchat.service";
constexpr char16_t RemotePath[] = u"/org/hexchat/Remote";
constexpr char16_t ConnectionInterface[] = u"org.hexchat.connection";
constexpr char16_t PluginInterface[] = u"org.hexchat.plugin";
constexpr char PrintSignal[] = "PrintSignal";
constexpr char PrintSignature[] = "asuu";
// A HexChat that would not take the watch as its client is asked again
// after this.
constexpr int RetryMs = 10000;
// HookPrint's priority (HexChat's normal one) and what the hook returns
// to HexChat: eat nothing, so that the line is shown as always.
constexpr int NormalPriority = 0;
constexpr int EatNothing = 0;

QString text(const char16_t *value)
{
    return QString::fromUtf16(value);
}

bool answered(const QDBusMessage &reply, QLatin1StringView signature)
{
    return reply.type() == QDBusMessage::ReplyMessage && reply.signature() == signature;
}

} // namespace

HexChatWatch::HexChatWatch(const QString &busAddress, QObject *parent)
    : QObject(parent), m_busAddress(busAddress)
{
}

HexChatWatch::~HexChatWatch()
{
    stopWatching();
}

bool HexChatWatch::wanted(const QStringList &programs) const
{
    return programs.contains(QStringLiteral("HexChat"), Qt::CaseInsensitive);
}

void HexChatWatch::startWatching(const QStringList &programs)
{
    if (!wanted(programs)) {
        stopWatching();
        return;
    }
    if (!m_watching)
        begin();
}

void HexChatWatch::begin()
{
    if (m_sinceFailure.isValid() && m_sinceFailure.elapsed() < RetryMs)
        return;
    static int connections = 0;
    m_connectionName = QStringLiteral("vocalia-hexchat-%1").arg(++connections);
    m_bus = m_busAddress.isEmpty()
                ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)
                : QDBusConnection::connectToBus(m_busAddress, m_connectionName);
    if (!m_bus.isConnected()) {
        failed(QStringLiteral("the session bus cannot be reached (") + m_bus.lastError().message() + u')');
        closeConnection();
        m_sinceFailure.start();
        return;
    }
    m_sinceFailure.invalidate();
    m_watching = true;
    m_ownerWatch =
        new QDBusServiceWatcher(text(ServiceName), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_ownerWatch, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) { ownerChanged(owner); });
    // Whoever owns the name already; asking the bus starts nobody.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    ask << text(ServiceName);
    callAsync(ask, [this](const QDBusMessage &reply) {
        // The owner watch may have told of a newer owner meanwhile.
        if (m_watching && m_owner.isEmpty() && answered(reply, QLatin1StringView("s")))
            ownerChanged(reply.arguments().constFirst().toString());
    });
}

void HexChatWatch::stopWatching()
{
    drop();
    delete m_ownerWatch;
    m_ownerWatch = nullptr;
    closeConnection();
    m_watching = false;
    m_arrivals.clear();
}

void HexChatWatch::closeConnection()
{
    if (m_connectionName.isEmpty())
        return;
    m_bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(std::exchange(m_connectionName, QString()));
}

QList<ChatArrival> HexChatWatch::takeArrivals()
{
    return std::exchange(m_arrivals, {});
}

void HexChatWatch::ownerChanged(const QString &owner)
{
    if (owner == m_owner)
        return;
    drop();
    m_owner = owner;
    if (!owner.isEmpty()) {
        qCDebug(logging::dbus, "HexChat is on the bus as %s", qUtf8Printable(owner));
        connectToOwner();
    }
}

QDBusMessage HexChatWatch::callOnOwner(const QString &path, const QString &interface, const QString &method,
                                       const QVariantList &arguments) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_owner, path, interface, method);
    call.setArguments(arguments);
    call.setAutoStartService(false);
    return call;
}

template <typename Answer> void HexChatWatch::callAsync(const QDBusMessage &call, Answer answer)
{
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answer = std::move(answer)] {
        watcher->deleteLater();
        answer(watcher->reply());
    });
}

void HexChatWatch::connectToOwner()
{
    const int generation = m_generation;
    const QVariantList client = {QStringLiteral("vocalia"), QStringLiteral("Vocalia"),
                                 QStringLiteral("Reads the chat aloud"), text(buildinfo::Version)};
    callAsync(callOnOwner(text(RemotePath), text(ConnectionInterface), QStringLiteral("Connect"), client),
              [this, generation](const QDBusMessage &reply) { connected(generation, reply); });
}

void HexChatWatch::connected(int generation, const QDBusMessage &reply)
{
    if (generation != m_generation)
        return;
    const QString path =
        answered(reply, QLatin1StringView("s")) ? reply.arguments().constFirst().toString() : QString();
    if (path.isEmpty()) {
        refused(QStringLiteral("HexChat did not take Vocalia as its client (") + reply.errorMessage() + u')',
                reply);
        return;
    }
    m_path = path;
    m_bus.connect(m_owner, m_path, text(PluginInterface), QLatin1StringView(PrintSignal),
                  QLatin1StringView(PrintSignature), this, SLOT(takePrint(QDBusMessage)));
    hookPrints();
}

void HexChatWatch::refused(const QString &reason, const QDBusMessage &reply)
{
    // A HexChat that has gone meanwhile is let go: the owner watch tells
    // when the next one comes.
    const QString error = reply.errorName();
    if (error == u"org.freedesktop.DBus.Error.ServiceUnknown" ||
        error == u"org.freedesktop.DBus.Error.NameHasNoOwner" ||
        error == u"org.freedesktop.DBus.Error.Disconnected") {
        drop();
        return;
    }
    failed(reason);
    retryLater();
}

void HexChatWatch::hookPrints()
{
    const int generation = m_generation;
    m_hooksAsked = hexchat::printEvents().size();
    for (const hexchat::PrintEvent &event : hexchat::printEvents()) {
        const QVariantList hook = {event.name.toString(), NormalPriority, EatNothing};
        callAsync(callOnOwner(m_path, text(PluginInterface), QStringLiteral("HookPrint"), hook),
                  [this, generation, event](const QDBusMessage &reply) { hooked(generation, event, reply); });
    }
}

void HexChatWatch::hooked(int generation, const hexchat::PrintEvent &event, const QDBusMessage &reply)
{
    if (generation != m_generation)
        return;
    if (!answered(reply, QLatin1StringView("u"))) {
        refused(QStringLiteral("HexChat did not hook its print event \"") + event.name.toString() +
                    QStringLiteral("\" (") + reply.errorMessage() + u')',
                reply);
        return;
    }
    m_hooks.insert(reply.arguments().constFirst().toUInt(), event);
    if (m_hooks.size() < m_hooksAsked)
        return;
    qCDebug(logging::dbus, "following HexChat as its client %s", qUtf8Printable(m_path));
    Transcript::instance().note(QStringLiteral("Following HexChat."));
    m_failureNoted = false;
    setFollowing(true);
}

void HexChatWatch::retryLater()
{
    // The client HexChat may have made is let go; the owner is kept.
    const QString owner = m_owner;
    drop();
    m_owner = owner;
    const int generation = m_generation;
    QTimer::singleShot(RetryMs, this, [this, generation] {
        if (generation == m_generation && m_watching && !m_owner.isEmpty())
            connectToOwner();
    });
}

void HexChatWatch::drop()
{
    if (!m_path.isEmpty()) {
        m_bus.disconnect(m_owner, m_path, text(PluginInterface), QLatin1StringView(PrintSignal),
                         QLatin1StringView(PrintSignature), this, SLOT(takePrint(QDBusMessage)));
        // HexChat lets its hooks go with the client; no answer is needed,
        // and a HexChat that went gets nothing.
        m_bus.send(callOnOwner(m_path, text(ConnectionInterface), QStringLiteral("Disconnect"), {}));
    }
    ++m_generation;
    m_owner.clear();
    m_path.clear();
    m_hooks.clear();
    m_hooksAsked = 0;
    m_pending.clear();
    setFollowing(false);
}

void HexChatWatch::takePrint(const QDBusMessage &signal)
{
    // Only HexChat itself speaks for HexChat, and only to this client.
    if (m_owner.isEmpty() || signal.service() != m_owner || signal.path() != m_path ||
        signal.signature() != QLatin1StringView(PrintSignature))
        return;
    const QVariantList arguments = signal.arguments();
    const auto hook = m_hooks.constFind(arguments.at(1).toUInt());
    if (hook == m_hooks.cend())
        return;
    Pending print{*hook, arguments.at(0).toStringList(), QDateTime::currentMSecsSinceEpoch(),
                  arguments.at(2).toUInt(), nullptr};
    if (hook->place == hexchat::Place::Context)
        print.lookup = lookUpChannel(print.context);
    m_pending.push_back(std::move(print));
    handOut();
}

std::shared_ptr<HexChatWatch::Lookup> HexChatWatch::lookUpChannel(quint32 context)
{
    // A run of prints in one tab (a flood) is asked for once.
    if (!m_pending.empty() && m_pending.back().lookup && m_pending.back().context == context)
        return m_pending.back().lookup;
    auto lookup = std::make_shared<Lookup>();
    const int generation = m_generation;
    // HexChat answers a client's calls in order: the name asked for is that
    // of the context set just before.
    callAsync(callOnOwner(m_path, text(PluginInterface), QStringLiteral("SetContext"), {context}),
              [this, generation, lookup](const QDBusMessage &reply) {
                  if (generation != m_generation)
                      return;
                  if (!answered(reply, QLatin1StringView("b")) || !reply.arguments().constFirst().toBool())
                      lookup->failed = true;
                  ++lookup->answers;
                  handOut();
              });
    callAsync(
        callOnOwner(m_path, text(PluginInterface), QStringLiteral("GetInfo"), {QStringLiteral("channel")}),
        [this, generation, lookup](const QDBusMessage &reply) {
            if (generation != m_generation)
                return;
            if (answered(reply, QLatin1StringView("s")))
                lookup->channel = reply.arguments().constFirst().toString();
            else
                lookup->failed = true;
            ++lookup->answers;
            handOut();
        });
    return lookup;
}

void HexChatWatch::handOut()
{
    const qsizetype before = m_arrivals.size();
    while (!m_pending.empty()) {
        const Pending &print = m_pending.front();
        if (print.lookup && print.lookup->answers < 2)
            break;
        if (print.lookup && print.lookup->failed) {
            qCDebug(logging::dbus, "HexChat did not tell the tab of a print from %s; left out",
                    qUtf8Printable(print.words.value(0)));
        } else if (const std::optional<ChatArrival> arrival = hexchat::arrivalOf(
                       print.event, print.words, print.lookup ? print.lookup->channel : QString(),
                       print.receivedMs)) {
            qCDebug(logging::dbus, "HexChat: %lld characters from %s", qlonglong(arrival->text.size()),
                    qUtf8Printable(arrival->sender));
            m_arrivals.append(*arrival);
        }
        m_pending.pop_front();
    }
    // The reader runs later from the event loop, never from inside a bus
    // answer: it may stop the watch.
    if (m_arrivals.size() != before && !m_arrivalPosted) {
        m_arrivalPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_arrivalPosted = false;
                tellArrival();
            },
            Qt::QueuedConnection);
    }
}

void HexChatWatch::setFollowing(bool following)
{
    if (following == m_following)
        return;
    m_following = following;
    Q_EMIT followingChanged(following);
}

void HexChatWatch::failed(const QString &reason)
{
    if (m_failureNoted)
        return;
    m_failureNoted = true;
    const QString note = QStringLiteral("HexChat cannot be followed: ") + reason + u'.';
    qCWarning(logging::dbus, "%s", qPrintable(note));
    Transcript::instance().note(note);
}

} // namespace vocalia

#include "platform/accessibility/atspichatwatch.h"

#include "base/logcategories.h"
#include "platform/accessibility/atspichangewatch.h"
#include "platform/accessibility/desktopaccessibility.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSocketNotifier>

#include <dbus/dbus.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace vocalia {

namespace {

constexpr const char *RegistryName = "org.a11y.atspi.Registry";

// What the programs are asked to announce, and the same as match rule tails
// for one program.
constexpr const char *Announcements[] = {"object:children-changed", "object:text-changed",
                                         "object:state-changed:busy",
                                         "object:property-change:accessible-name", "document:load-complete"};
constexpr const char *RuleTails[] = {
    "',interface='org.a11y.atspi.Event.Object',member='ChildrenChanged'",
    "',interface='org.a11y.atspi.Event.Object',member='TextChanged'",
    "',interface='org.a11y.atspi.Event.Object',member='StateChanged'",
    "',interface='org.a11y.atspi.Event.Object',member='PropertyChange'",
    "',interface='org.a11y.atspi.Event.Document',member='LoadComplete'",
};
// The registry announcing a program joining, and the bus a program leaving.
constexpr const char *RegistryRule =
    "type='signal',sender='org.a11y.atspi.Registry',interface='org.a11y.atspi.Event.Object',"
    "member='ChildrenChanged'";
constexpr const char *LeavingRule =
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged'";

struct MessageUnref
{
    void operator()(DBusMessage *message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

Message registryCall(const char *method, const char *event)
{
    Message call{dbus_message_new_method_call(RegistryName, "/org/a11y/atspi/registry",
                                              "org.a11y.atspi.Registry", method)};
    if (call && !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &event, DBUS_TYPE_INVALID))
        call.reset();
    return call;
}

// Asks the registry to have the programs announce event. Not waited for:
// the announcements start when it is done.
void registerAnnouncement(DBusConnection *bus, const char *event)
{
    Message call = registryCall("RegisterEvent", event);
    if (!call)
        return;
    DBusMessageIter args;
    DBusMessageIter properties;
    const char *anyProgram = "";
    dbus_message_iter_init_append(call.get(), &args);
    if (dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &properties) &&
        dbus_message_iter_close_container(&args, &properties) &&
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &anyProgram))
        dbus_connection_send(bus, call.get(), nullptr);
}

// The first string and, for a child added or taken away, the child.
struct Announcement
{
    QString detail;
    int value = 0;
    std::optional<AtspiObject> child;
};

Announcement readAnnouncement(DBusMessage *message)
{
    Announcement announcement;
    DBusMessageIter args;
    if (!dbus_message_iter_init(message, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING)
        return announcement;
    const char *detail = nullptr;
    dbus_message_iter_get_basic(&args, &detail);
    announcement.detail = QString::fromUtf8(detail);
    if (!dbus_message_iter_next(&args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_INT32)
        return announcement;
    dbus_int32_t value = 0;
    dbus_message_iter_get_basic(&args, &value);
    announcement.value = value;
    // detail2, then the child in a variant.
    if (!dbus_message_iter_next(&args) || !dbus_message_iter_next(&args) ||
        dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_VARIANT)
        return announcement;
    DBusMessageIter variant;
    dbus_message_iter_recurse(&args, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_STRUCT)
        return announcement;
    DBusMessageIter field;
    dbus_message_iter_recurse(&variant, &field);
    const char *bus = nullptr;
    const char *path = nullptr;
    if (dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_STRING)
        return announcement;
    dbus_message_iter_get_basic(&field, &bus);
    if (!dbus_message_iter_next(&field) || dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_OBJECT_PATH)
        return announcement;
    dbus_message_iter_get_basic(&field, &path);
    if (bus && path && std::strcmp(path, "/org/a11y/atspi/null") != 0)
        announcement.child = AtspiObject{bus, path};
    return announcement;
}

} // namespace

struct AtspiChatWatch::Batch
{
    std::map<AtspiObject, std::vector<AtspiObject>> added;
    std::map<AtspiObject, int> removed;
    std::set<AtspiObject> texts;
    std::set<AtspiObject> busyEnded;
    std::set<AtspiObject> loaded; // documents
    bool programsChanged = false;
};

AtspiChatWatch::AtspiChatWatch(Limits limits)
    : m_limits(limits), m_unanswering(std::chrono::milliseconds(limits.callMs), std::chrono::seconds(60))
{
    m_refresh.setInterval(RefreshMs);
    QObject::connect(&m_refresh, &QTimer::timeout, &m_context, [this] {
        if (m_bus || connectToBus())
            refreshPrograms();
    });
}

AtspiChatWatch::~AtspiChatWatch()
{
    disconnectFromBus();
}

void AtspiChatWatch::startWatching(const QStringList &programs)
{
    m_programs = programs;
    if (!m_refresh.isActive())
        m_refresh.start();
    if (m_bus || connectToBus())
        refreshPrograms();
}

void AtspiChatWatch::stopWatching()
{
    m_refresh.stop();
    disconnectFromBus();
    m_programs.clear();
    m_arrivals.clear();
    m_toldToRestart.clear();
}

QList<ChatArrival> AtspiChatWatch::takeArrivals()
{
    return std::exchange(m_arrivals, {});
}

QStringList AtspiChatWatch::sightedPrograms() const
{
    QStringList names;
    for (const auto &[bus, program] : m_followed) {
        if (program.sighted)
            names << program.name;
    }
    return names;
}

bool AtspiChatWatch::showsChat(const std::string &bus) const
{
    return std::any_of(m_shapes.begin(), m_shapes.end(), [&bus](const auto &known) {
        return known.first.bus == bus && known.second.kind != Kind::Other &&
               known.second.kind != Kind::InsideList && known.second.kind != Kind::ChatRowPart;
    });
}

int AtspiChatWatch::shapesKnown(ChatArrival::Shape shape) const
{
    const Kind kind = shape == ChatArrival::Shape::LiveList     ? Kind::List
                      : shape == ChatArrival::Shape::GrowingLog ? Kind::Log
                      : shape == ChatArrival::Shape::ChatList   ? Kind::ChatRow
                                                                : Kind::Other;
    return int(std::count_if(m_shapes.begin(), m_shapes.end(), [kind](const auto &known) {
        return kind != Kind::Other && known.second.kind == kind;
    }));
}

bool AtspiChatWatch::connectToBus()
{
    const std::string address = accessibilityBusAddress();
    if (address.empty()) {
        static bool said = false;
        if (!std::exchange(said, true))
            qCWarning(logging::accessibility,
                      "chat programs cannot be read: the accessibility bus is not running");
        return false;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *bus = dbus_connection_open_private(address.c_str(), &error);
    if (bus && !dbus_bus_register(bus, &error)) {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        bus = nullptr;
    }
    dbus_error_free(&error);
    if (!bus)
        return false;
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    m_bus = bus;
    m_wire = std::make_unique<AtspiWire>(m_bus, m_limits.callMs);
    for (const char *announcement : Announcements)
        registerAnnouncement(m_bus, announcement);
    dbus_bus_add_match(m_bus, RegistryRule, nullptr);
    dbus_bus_add_match(m_bus, LeavingRule, nullptr);
    dbus_connection_flush(m_bus);
    int fd = -1;
    dbus_connection_get_unix_fd(m_bus, &fd);
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, &m_context, [this] { readBus(); });
    return true;
}

void AtspiChatWatch::disconnectFromBus()
{
    m_notifier.reset();
    m_followed.clear();
    m_names.clear();
    m_shapes.clear();
    m_busy.clear();
    m_conversations.clear();
    m_tracker.clear();
    m_wire.reset();
    if (!m_bus)
        return;
    if (dbus_connection_get_is_connected(m_bus)) {
        for (const char *announcement : Announcements) {
            if (Message call = registryCall("DeregisterEvent", announcement))
                dbus_connection_send(m_bus, call.get(), nullptr);
        }
        dbus_connection_flush(m_bus);
    }
    dbus_connection_close(m_bus);
    dbus_connection_unref(m_bus);
    m_bus = nullptr;
}

QString AtspiChatWatch::keyOf(const AtspiObject &object)
{
    return QString::fromStdString(object.bus) + QLatin1Char('|') + QString::fromStdString(object.path);
}

void AtspiChatWatch::follow(const std::string &bus, bool on)
{
    for (const char *tail : RuleTails) {
        const std::string rule = "type='signal',sender='" + bus + tail;
        if (on)
            dbus_bus_add_match(m_bus, rule.c_str(), nullptr);
        else
            dbus_bus_remove_match(m_bus, rule.c_str(), nullptr);
    }
    dbus_connection_flush(m_bus);
}

void AtspiChatWatch::refreshPrograms()
{
    if (!m_bus || !m_wire)
        return;
    std::set<std::string> present;
    for (const AtspiObject &application : m_wire->applications())
        present.insert(application.bus);
    for (auto it = m_followed.begin(); it != m_followed.end();) {
        const bool stillNamed = m_programs.contains(it->second.name, Qt::CaseInsensitive);
        if (present.count(it->first) && stillNamed) {
            ++it;
            continue;
        }
        follow(it->first, false);
        m_tracker.forget(QString::fromStdString(it->first) + QLatin1Char('|'));
        std::erase_if(m_shapes, [&](const auto &shape) { return shape.first.bus == it->first; });
        std::erase_if(m_busy, [&](const AtspiObject &list) { return list.bus == it->first; });
        std::erase_if(m_conversations, [&](const auto &known) { return known.first.bus == it->first; });
        it = m_followed.erase(it);
    }
    std::erase_if(m_names, [&](const auto &named) { return !present.count(named.first); });
    for (const std::string &bus : present) {
        if (m_followed.count(bus)) {
            // A walk that found the program not answering is tried again,
            // and one that found no chat in it now and then.
            Program &program = m_followed[bus];
            const bool noChat = program.sighted && program.walkAgain.hasExpired() && !showsChat(bus);
            if ((!program.sighted || noChat) && mayAsk(bus))
                sight(bus);
            continue;
        }
        // A program's name is asked once: a connection's name is never
        // given to another.
        auto named = m_names.find(bus);
        if (named != m_names.end() && !m_programs.contains(named->second, Qt::CaseInsensitive))
            continue;
        const std::uint32_t pid = m_wire->processOf(bus);
        // This program cannot answer itself while it waits for the answer.
        if (pid == std::uint32_t(getpid()))
            continue;
        if (named == m_names.end()) {
            // One that does not answer is asked again later, less and less often.
            if (!m_unanswering.answering(pid))
                continue;
            const QString name = m_wire->applicationName(bus);
            if (m_wire->timedOut()) {
                m_unanswering.failed(pid, std::chrono::milliseconds(m_limits.callMs));
                continue;
            }
            named = m_names.emplace(bus, name).first;
        }
        if (named->second.isEmpty() || !m_programs.contains(named->second, Qt::CaseInsensitive))
            continue;
        m_followed[bus] = Program{named->second, pid, false, 0, {}};
        follow(bus, true);
        sight(bus);
    }
}

bool AtspiChatWatch::mayAsk(const std::string &bus)
{
    const auto followed = m_followed.find(bus);
    return followed == m_followed.end() || m_unanswering.answering(followed->second.pid);
}

void AtspiChatWatch::noteAnswer(const std::string &bus)
{
    const auto followed = m_followed.find(bus);
    if (followed == m_followed.end())
        return;
    if (m_wire->timedOut())
        m_unanswering.failed(followed->second.pid, std::chrono::milliseconds(m_limits.callMs));
    else
        m_unanswering.answered(followed->second.pid);
}

void AtspiChatWatch::readBus()
{
    if (!m_bus || m_reading)
        return;
    m_reading = true;
    QElapsedTimer took;
    took.start();
    const qsizetype before = m_arrivals.size();
    const bool open = dbus_connection_read_write(m_bus, 0) && dbus_connection_get_is_connected(m_bus);
    // Reading rows takes more announcements off the socket: handled in turn.
    for (int round = 0; round < 16; ++round) {
        Batch batch;
        while (Message message{dbus_connection_pop_message(m_bus)})
            collect(message.get(), batch);
        if (batch.added.empty() && batch.removed.empty() && batch.texts.empty() && batch.busyEnded.empty() &&
            batch.loaded.empty() && !batch.programsChanged)
            break;
        handle(batch);
    }
    m_reading = false;
    if (!open) {
        m_notifier->setEnabled(false);
        QTimer::singleShot(0, &m_context, [this] { disconnectFromBus(); });
    }
    if (m_arrivals.size() > before)
        qCDebug(logging::accessibility, "chat watch: %d arrivals read in %lld us",
                int(m_arrivals.size() - before), qlonglong(took.nsecsElapsed() / 1000));
    if (!m_arrivals.isEmpty())
        tellArrival();
}

void AtspiChatWatch::collect(DBusMessage *message, Batch &batch)
{
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL)
        return;
    const char *senderName = dbus_message_get_sender(message);
    const char *path = dbus_message_get_path(message);
    if (!senderName || !path)
        return;
    const std::string sender = senderName;
    if (sender == RegistryName ||
        dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
        batch.programsChanged = true;
        return;
    }
    if (!m_followed.count(sender))
        return;
    const AtspiObject source{sender, path};
    const Announcement announcement = readAnnouncement(message);
    if (dbus_message_is_signal(message, "org.a11y.atspi.Event.Object", "ChildrenChanged")) {
        if (announcement.detail.startsWith(QLatin1String("add")) && announcement.child)
            batch.added[source].push_back(*announcement.child);
        else if (announcement.detail.startsWith(QLatin1String("remove")))
            ++batch.removed[source];
    } else if (dbus_message_is_signal(message, "org.a11y.atspi.Event.Object", "TextChanged") ||
               dbus_message_is_signal(message, "org.a11y.atspi.Event.Object", "PropertyChange")) {
        if (!announcement.detail.startsWith(QLatin1String("delete")))
            batch.texts.insert(source);
        // A page's title or a window's changed: its conversation is read again.
        if (announcement.detail.startsWith(QLatin1String("accessible-name")))
            std::erase_if(m_conversations, [&](const auto &known) { return known.second.from == source; });
    } else if (dbus_message_is_signal(message, "org.a11y.atspi.Event.Document", "LoadComplete")) {
        batch.loaded.insert(source);
    } else if (dbus_message_is_signal(message, "org.a11y.atspi.Event.Object", "StateChanged")) {
        if (announcement.detail != QLatin1String("busy"))
            return;
        if (announcement.value != 0) {
            m_busy.insert(source);
        } else if (m_busy.erase(source) != 0) {
            batch.busyEnded.insert(source);
        }
    }
}

void AtspiChatWatch::handle(Batch &batch)
{
    if (batch.programsChanged)
        refreshPrograms();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const auto &[list, count] : batch.removed) {
        if (m_tracker.knowsList(keyOf(list)))
            m_tracker.rowsRemoved(keyOf(list), count, now);
    }
    // A page loaded whole (Firefox announces no rows of it): seen, not told.
    // The rows announced with it are new, though the page holds them.
    m_announced.clear();
    for (const auto &[parent, children] : batch.added) {
        for (const AtspiObject &child : children)
            m_announced << QString::fromStdString(child.path);
    }
    for (const AtspiObject &document : batch.loaded) {
        if (m_followed.count(document.bus) && mayAsk(document.bus))
            sightDocument(document);
    }
    m_announced.clear();
    for (const auto &[parent, children] : batch.added) {
        if (m_followed.count(parent.bus) && mayAsk(parent.bus))
            childrenAdded(parent, children);
    }
    for (const AtspiObject &object : batch.texts) {
        if (m_followed.count(object.bus) && mayAsk(object.bus))
            textChanged(object);
    }
    for (const AtspiObject &list : batch.busyEnded) {
        if (m_followed.count(list.bus) && mayAsk(list.bus))
            busyEnded(list);
    }
}

void AtspiChatWatch::arrive(QList<ChatArrival> arrivals, const std::string &bus, const QString &conversation)
{
    const auto followed = m_followed.find(bus);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (ChatArrival &arrival : arrivals) {
        arrival.program = followed != m_followed.end() ? followed->second.name : QString();
        if (arrival.conversation.isEmpty())
            arrival.conversation = conversation;
        arrival.receivedMs = now;
        m_arrivals << arrival;
    }
}

QStringList AtspiChatWatch::takeProgramsToRestart()
{
    if (m_programs.isEmpty())
        return {};
    // Without the accessibility bus every program running must start again.
    QStringList registered;
    for (const auto &[bus, name] : m_names)
        registered << name;
    QStringList restart;
    for (const QString &program :
         programsMissingFromBus(m_programs, registered, runningProcesses(), RestartAgeSeconds)) {
        if (!m_toldToRestart.contains(program.toLower())) {
            m_toldToRestart.insert(program.toLower());
            restart << program;
        }
    }
    return restart;
}

} // namespace vocalia

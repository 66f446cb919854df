#include "platform/accessibility/atspichangewatch.h"

#include <QSocketNotifier>

#include <dbus/dbus.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace vocalia {

namespace {

// What the programs are asked to announce. A new conversation may show its
// first line before its view is known on the bus (Pidgin's new tab): the
// view being added is announced then.
constexpr const char *Announcements[] = {"object:text-changed:insert", "object:children-changed:add",
                                         "window:create"};
// The same on the bus, as the tail of a match rule for one sender.
constexpr const char *RuleTails[] = {
    "',interface='org.a11y.atspi.Event.Object',member='TextChanged'",
    "',interface='org.a11y.atspi.Event.Object',member='ChildrenChanged'",
    "',interface='org.a11y.atspi.Event.Window',member='Create'",
};
constexpr int CallMs = 1000;

struct MessageUnref
{
    void operator()(DBusMessage *message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// Sends call and waits for the answer; null when none came.
Message ask(DBusConnection *bus, DBusMessage *call)
{
    DBusError error;
    dbus_error_init(&error);
    Message reply(dbus_connection_send_with_reply_and_block(bus, call, CallMs, &error));
    dbus_error_free(&error);
    return reply;
}

// A call to the registry about one kind of announcement; null when it
// cannot be built.
Message registryCall(const char *method, const char *event)
{
    Message call{dbus_message_new_method_call("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                              "org.a11y.atspi.Registry", method)};
    if (call && !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &event, DBUS_TYPE_INVALID))
        call.reset();
    return call;
}

// Asks the registry to have every program announce event; false when it
// does not answer.
bool registerAnnouncement(DBusConnection *bus, const char *event)
{
    Message call = registryCall("RegisterEvent", event);
    if (!call)
        return false;
    // No properties wanted, from every program.
    DBusMessageIter args;
    DBusMessageIter properties;
    const char *anyProgram = "";
    dbus_message_iter_init_append(call.get(), &args);
    if (!dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &properties) ||
        !dbus_message_iter_close_container(&args, &properties) ||
        !dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &anyProgram))
        return false;
    return ask(bus, call.get()) != nullptr;
}

enum class Announced { Nothing, Text, Other };

// Whether message is an announcement of text added, or of children added or
// a window opened.
Announced announcementIn(DBusMessage *message)
{
    if (dbus_message_is_signal(message, "org.a11y.atspi.Event.Window", "Create"))
        return Announced::Other;
    const char *added = nullptr;
    Announced kind = Announced::Other;
    if (dbus_message_is_signal(message, "org.a11y.atspi.Event.Object", "TextChanged")) {
        added = "insert";
        kind = Announced::Text;
    } else if (dbus_message_is_signal(message, "org.a11y.atspi.Event.Object", "ChildrenChanged")) {
        added = "add";
    }
    if (!added)
        return Announced::Nothing;
    // Things taken away ("delete", "remove:system") say nothing new.
    DBusMessageIter args;
    const char *detail = nullptr;
    if (!dbus_message_iter_init(message, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING)
        return Announced::Nothing;
    dbus_message_iter_get_basic(&args, &detail);
    return detail && std::strncmp(detail, added, std::strlen(added)) == 0 ? kind : Announced::Nothing;
}

} // namespace

std::string accessibilityBusAddress()
{
    if (const char *address = std::getenv("AT_SPI_BUS_ADDRESS"); address && *address)
        return address;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *session = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    dbus_error_free(&error);
    if (!session)
        return {};
    dbus_connection_set_exit_on_disconnect(session, FALSE);
    std::string address;
    if (Message call{
            dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress")}) {
        if (Message reply = ask(session, call.get())) {
            const char *text = nullptr;
            if (dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) &&
                text)
                address = text;
        }
    }
    dbus_connection_close(session);
    dbus_connection_unref(session);
    return address;
}

AtspiChangeWatch::AtspiChangeWatch(std::function<std::vector<AccessibleProgram>()> programs,
                                   std::function<void()> changed, std::function<void(std::uint32_t)> heard)
    : m_programs(std::move(programs)), m_changed(std::move(changed)), m_heard(std::move(heard))
{
    if (!connectToBus())
        return;
    m_refresh.setInterval(RefreshMs);
    QObject::connect(&m_refresh, &QTimer::timeout, &m_context, [this] {
        if (m_bus || connectToBus())
            refreshPrograms();
    });
    m_refresh.start();
}

AtspiChangeWatch::~AtspiChangeWatch()
{
    disconnectFromBus();
}

bool AtspiChangeWatch::connectToBus()
{
    const std::string address = accessibilityBusAddress();
    if (address.empty())
        return false;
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
    for (const char *announcement : Announcements) {
        if (!registerAnnouncement(m_bus, announcement)) {
            disconnectFromBus();
            return false;
        }
    }
    int fd = -1;
    dbus_connection_get_unix_fd(m_bus, &fd);
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, &m_context, [this] { readBus(); });
    m_followed.clear();
    refreshPrograms();
    return true;
}

void AtspiChangeWatch::disconnectFromBus()
{
    m_notifier.reset();
    if (!m_bus)
        return;
    if (dbus_connection_get_is_connected(m_bus)) {
        // The registry forgets a listener whose connection closes, but a
        // clean goodbye lets the programs stop announcing at once.
        for (const char *announcement : Announcements) {
            if (Message call = registryCall("DeregisterEvent", announcement))
                dbus_connection_send(m_bus, call.get(), nullptr);
        }
        dbus_connection_flush(m_bus);
    }
    dbus_connection_close(m_bus);
    dbus_connection_unref(m_bus);
    m_bus = nullptr;
    m_followed.clear();
    m_textHeard.clear();
}

bool AtspiChangeWatch::follows(std::uint32_t pid) const
{
    return m_bus && std::any_of(m_followed.begin(), m_followed.end(),
                                [pid](const auto &followed) { return followed.second == pid; });
}

void AtspiChangeWatch::followProgram(const std::string &busName, bool follow)
{
    // Without an error to fill in, libdbus does not wait for the answer.
    for (const char *tail : RuleTails) {
        const std::string rule = "type='signal',sender='" + busName + tail;
        if (follow)
            dbus_bus_add_match(m_bus, rule.c_str(), nullptr);
        else
            dbus_bus_remove_match(m_bus, rule.c_str(), nullptr);
    }
}

void AtspiChangeWatch::refreshPrograms()
{
    if (!m_bus)
        return;
    std::map<std::string, std::uint32_t> now;
    if (m_programs) {
        for (const AccessibleProgram &program : m_programs()) {
            if (!program.busName.empty())
                now.emplace(program.busName, program.pid);
        }
    }
    for (const auto &[busName, pid] : m_followed) {
        if (!now.count(busName))
            followProgram(busName, false);
    }
    for (const auto &[busName, pid] : now) {
        if (!m_followed.count(busName))
            followProgram(busName, true);
    }
    m_followed = std::move(now);
    std::erase_if(m_textHeard, [this](std::uint32_t pid) { return !follows(pid); });
    dbus_connection_flush(m_bus);
}

void AtspiChangeWatch::readBus()
{
    if (!m_bus)
        return;
    const bool open = dbus_connection_read_write(m_bus, 0) && dbus_connection_get_is_connected(m_bus);
    std::set<std::uint32_t> announcedBy;
    while (Message message{dbus_connection_pop_message(m_bus)}) {
        const char *sender = dbus_message_get_sender(message.get());
        const Announced announced = sender ? announcementIn(message.get()) : Announced::Nothing;
        if (announced == Announced::Nothing)
            continue;
        if (const auto followed = m_followed.find(sender); followed != m_followed.end()) {
            announcedBy.insert(followed->second);
            if (announced == Announced::Text)
                m_textHeard.insert(followed->second);
        }
    }
    // The bus went away: connected to again at the next refresh. Not from
    // inside the notifier's own signal, which the disconnection deletes.
    if (!open) {
        m_notifier->setEnabled(false);
        QTimer::singleShot(0, &m_context, [this] { disconnectFromBus(); });
    }
    if (announcedBy.empty())
        return;
    if (m_heard) {
        for (const std::uint32_t pid : announcedBy)
            m_heard(pid);
    }
    if (m_changed)
        m_changed();
}

} // namespace vocalia

#include "platform/atspichangewatch.h"

#include "platform/atspibus.h"
#include "platform/glibptr.h"

#include <QMetaObject>

#include <atspi/atspi.h>

#include <algorithm>

namespace vocalia {

namespace {

constexpr const char *Announcements[] = {"object:text-changed:insert", "object:children-changed:add",
                                         "window:create"};
// How long the bus may take to say which process holds a connection.
constexpr int ProcessQuestionMs = 300;
// More senders than this waiting for the Qt loop are not told apart: the
// watch then just reports a change.
constexpr std::size_t SendersKept = 64;
// Connections remembered before starting afresh.
constexpr std::size_t ProgramsKept = 512;

// The process behind a connection to the accessibility bus; 0 when the bus
// does not say.
std::uint32_t processOf(const std::string &busName)
{
    DBusConnection *bus = atspi_get_a11y_bus();
    if (!bus)
        return 0;
    DBusMessage *call = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus", "GetConnectionUnixProcessID");
    if (!call)
        return 0;
    const char *name = busName.c_str();
    dbus_uint32_t pid = 0;
    if (dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
        DBusError error;
        dbus_error_init(&error);
        if (DBusMessage *reply =
                dbus_connection_send_with_reply_and_block(bus, call, ProcessQuestionMs, &error)) {
            if (!dbus_message_get_args(reply, &error, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID))
                pid = 0;
            dbus_message_unref(reply);
        }
        dbus_error_free(&error);
    }
    dbus_message_unref(call);
    return pid;
}

} // namespace

AtspiChangeWatch::AtspiChangeWatch(std::function<bool(std::uint32_t)> counts, std::function<void()> changed,
                                   std::function<void(std::uint32_t)> heard)
    : m_counts(std::move(counts)), m_changed(std::move(changed)), m_heard(std::move(heard))
{
    if (!atspibus::connect())
        return;
    m_listener = atspi_event_listener_new(&AtspiChangeWatch::announced, this, nullptr);
    if (!m_listener)
        return;
    for (const char *announcement : Announcements) {
        GErrorPtr error;
        if (!atspi_event_listener_register(m_listener, announcement, GErrorOut(error)) || error) {
            g_object_unref(m_listener);
            m_listener = nullptr;
            return;
        }
    }
}

AtspiChangeWatch::~AtspiChangeWatch()
{
    if (!m_listener)
        return;
    for (const char *announcement : Announcements)
        atspi_event_listener_deregister(m_listener, announcement, nullptr);
    g_object_unref(m_listener);
}

// Inside the library's dispatch: no bus calls, nothing but notes.
void AtspiChangeWatch::announced(AtspiEvent *event, void *self)
{
    auto *watch = static_cast<AtspiChangeWatch *>(self);
    const auto *source = reinterpret_cast<const AtspiObject *>(event->source);
    std::string sender = source && source->app && source->app->bus_name ? source->app->bus_name : "";
    g_boxed_free(ATSPI_TYPE_EVENT, event);
    if (watch->m_announcedBy.size() < SendersKept &&
        std::find(watch->m_announcedBy.begin(), watch->m_announcedBy.end(), sender) ==
            watch->m_announcedBy.end())
        watch->m_announcedBy.push_back(std::move(sender));
    if (!watch->m_takeQueued) {
        watch->m_takeQueued = true;
        QMetaObject::invokeMethod(
            &watch->m_context, [watch] { watch->takeAnnounced(); }, Qt::QueuedConnection);
    }
}

void AtspiChangeWatch::takeAnnounced()
{
    m_takeQueued = false;
    const std::vector<std::string> senders = std::exchange(m_announcedBy, {});
    // Full: too many to tell apart, one of them may well count.
    bool changed = senders.size() >= SendersKept;
    for (const std::string &sender : senders) {
        if (sender.empty())
            continue;
        if (const std::uint32_t pid = countingProcess(sender)) {
            changed = true;
            if (m_heard)
                m_heard(pid);
        }
    }
    if (changed && m_changed)
        m_changed();
}

std::uint32_t AtspiChangeWatch::countingProcess(const std::string &busName)
{
    auto known = m_programs.find(busName);
    if (known != m_programs.end() && (known->second.counts || !known->second.askAgain.hasExpired()))
        return known->second.counts ? known->second.pid : 0;
    // Connections come and go; the names of those gone are of no more use.
    if (m_programs.size() >= ProgramsKept)
        m_programs.clear();
    const std::uint32_t pid = processOf(busName);
    Program program{pid, pid != 0 && m_counts && m_counts(pid), QDeadlineTimer(RecheckMs)};
    m_programs.insert_or_assign(busName, program);
    return program.counts ? pid : 0;
}

} // namespace vocalia

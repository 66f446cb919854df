#include "platform/accessibility/atspibus.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atspi/atspi.h>

#include <utility>

namespace vocalia::atspibus {

namespace {

std::function<void()> &lostHandler()
{
    static std::function<void()> handler;
    return handler;
}

// The library's own connection, as it was made: asked for again after the
// bus went away, the library would hand out a new one it does not use.
DBusConnection *&libraryBus()
{
    static DBusConnection *bus = nullptr;
    return bus;
}

GMainContext *privateContext()
{
    static GMainContext *context = g_main_context_new();
    return context;
}

// Announcements are also taken off the socket as they arrive, from the Qt
// loop, so that none wait there between passes either.
void drainAsAnnouncementsArrive()
{
    DBusConnection *bus = atspi_get_a11y_bus();
    int fd = -1;
    if (!QCoreApplication::instance() || !bus || !dbus_connection_get_unix_fd(bus, &fd))
        return;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, bus] {
        drain();
        // A closed connection gives its descriptor back to the system.
        if (!dbus_connection_get_is_connected(bus)) {
            notifier->setEnabled(false);
            if (auto lost = std::exchange(lostHandler(), {}))
                lost();
        }
    });
}

} // namespace

bool connect()
{
    // The library keeps one connection for everyone.
    static const bool connected = [] {
        const int result = atspi_init();
        if ((result != 0 && result != 1) || atspi_get_a11y_bus() == nullptr)
            return false;
        libraryBus() = atspi_get_a11y_bus();
        atspi_set_main_context(privateContext());
        drainAsAnnouncementsArrive();
        return true;
    }();
    return connected;
}

bool connected()
{
    return connect() && dbus_connection_get_is_connected(libraryBus());
}

void whenLost(std::function<void()> lost)
{
    lostHandler() = std::move(lost);
}

// Every program on the bus announces its changes (children, states, names)
// whether anyone asks or not, and the library keeps what it has read until
// its context runs: left alone, the queue grows until libdbus stops reading
// the socket, and then every answer is stuck behind it.
void drain()
{
    while (g_main_context_iteration(privateContext(), FALSE)) {
    }
}

} // namespace vocalia::atspibus

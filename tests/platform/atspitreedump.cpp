// Writes a program's accessible tree as JSON, as the watcher reads it: how
// the recorded trees the shape tests use were taken from real programs.
//   vocalia-atspitreedump PROGRAM [DEPTH]   the program's tree
//   vocalia-atspitreedump                   the programs on the bus
//   vocalia-atspitreedump --events          the announcements, as they come
//   vocalia-atspitreedump --watch PROGRAM   what the chat watch tells of it

#include "accessiblenodejson.h"
#include "platform/accessibility/atspichangewatch.h"
#include "platform/accessibility/atspichatwatch.h"
#include "platform/accessibility/atspiwire.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>

#include <dbus/dbus.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace vocalia;

namespace {

// Prints each announcement: who, where, what, the child or text it names.
int printAnnouncements(DBusConnection *bus)
{
    for (const char *event : {"object:children-changed", "object:text-changed", "object:state-changed",
                              "object:property-change"}) {
        DBusMessage *call =
            dbus_message_new_method_call("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                         "org.a11y.atspi.Registry", "RegisterEvent");
        DBusMessageIter args;
        DBusMessageIter properties;
        const char *anyProgram = "";
        dbus_message_iter_init_append(call, &args);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &event);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &properties);
        dbus_message_iter_close_container(&args, &properties);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &anyProgram);
        dbus_connection_send(bus, call, nullptr);
        dbus_message_unref(call);
    }
    dbus_bus_add_match(bus, "type='signal',interface='org.a11y.atspi.Event.Object'", nullptr);
    while (dbus_connection_read_write(bus, -1)) {
        while (DBusMessage *message = dbus_connection_pop_message(bus)) {
            DBusMessageIter args;
            const char *detail = "";
            dbus_int32_t one = 0;
            dbus_int32_t two = 0;
            std::string extra;
            if (dbus_message_iter_init(message, &args) &&
                dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRING) {
                dbus_message_iter_get_basic(&args, &detail);
                if (dbus_message_iter_next(&args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_INT32)
                    dbus_message_iter_get_basic(&args, &one);
                if (dbus_message_iter_next(&args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_INT32)
                    dbus_message_iter_get_basic(&args, &two);
                DBusMessageIter variant;
                if (!dbus_message_iter_next(&args) ||
                    dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_VARIANT)
                    ;
                else if ((dbus_message_iter_recurse(&args, &variant), false))
                    ;
                else if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRING) {
                    const char *text = nullptr;
                    dbus_message_iter_get_basic(&variant, &text);
                    extra = std::string("text ") + (text ? text : "");
                } else if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRUCT) {
                    DBusMessageIter field;
                    dbus_message_iter_recurse(&variant, &field);
                    dbus_message_iter_next(&field);
                    const char *path = nullptr;
                    if (dbus_message_iter_get_arg_type(&field) == DBUS_TYPE_OBJECT_PATH)
                        dbus_message_iter_get_basic(&field, &path);
                    extra = std::string("child ") + (path ? path : "");
                }
            }
            if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_SIGNAL)
                std::printf("%lld %s %s %s %s %d %d %s\n", QDateTime::currentMSecsSinceEpoch() % 100000,
                            dbus_message_get_sender(message), dbus_message_get_path(message),
                            dbus_message_get_member(message), detail, one, two, extra.c_str());
            std::fflush(stdout);
            dbus_message_unref(message);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--watch") == 0) {
        QCoreApplication application(argc, argv);
        AtspiChatWatch watch;
        watch.setArrivalHandler([&watch] {
            for (const ChatArrival &arrival : watch.takeArrivals())
                std::printf("%s | %s | %s | %s\n", qPrintable(arrival.program),
                            qPrintable(arrival.conversation), qPrintable(arrival.sender),
                            qPrintable(arrival.text));
            std::fflush(stdout);
        });
        watch.startWatching({QString::fromLocal8Bit(argv[2])});
        return application.exec();
    }
    const std::string address = accessibilityBusAddress();
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *bus = address.empty() ? nullptr : dbus_connection_open_private(address.c_str(), &error);
    if (!bus || !dbus_bus_register(bus, &error)) {
        std::fprintf(stderr, "no accessibility bus\n");
        return 1;
    }
    AtspiWire wire(bus, 3000);
    if (argc > 1 && std::strcmp(argv[1], "--events") == 0)
        return printAnnouncements(bus);
    for (const AtspiObject &application : wire.applications()) {
        const QString name = wire.applicationName(application.bus);
        if (argc < 2) {
            std::printf("%s %s\n", application.bus.c_str(), qPrintable(name));
            continue;
        }
        if (name.compare(QString::fromLocal8Bit(argv[1]), Qt::CaseInsensitive) != 0)
            continue;
        const int depth = argc > 2 ? std::atoi(argv[2]) : 40;
        const auto tree = wire.readTree(application, depth, 200000);
        if (!tree)
            return 2;
        std::printf("%s\n", QJsonDocument(test::nodeToJson(*tree)).toJson().constData());
    }
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return 0;
}

#include "platform/accessibility/atspiwire.h"

#include <atspi/atspi.h>
#include <dbus/dbus.h>

#include <QHash>

#include <cstring>
#include <memory>
#include <tuple>

namespace vocalia {

namespace {

constexpr const char *AccessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char *RegistryName = "org.a11y.atspi.Registry";
constexpr const char *RootPath = "/org/a11y/atspi/accessible/root";

struct MessageUnref
{
    void operator()(DBusMessage *message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

struct PendingUnref
{
    void operator()(DBusPendingCall *call) const { dbus_pending_call_unref(call); }
};
using Pending = std::unique_ptr<DBusPendingCall, PendingUnref>;

Message methodCall(const AtspiObject &object, const char *interface, const char *method)
{
    return Message(dbus_message_new_method_call(object.bus.c_str(), object.path.c_str(), interface, method));
}

// The call that asks for one part of an object.
Message callFor(const AtspiObject &object, AtspiWire::Part part)
{
    switch (part) {
    case AtspiWire::Role:
        return methodCall(object, AccessibleInterface, "GetRole");
    case AtspiWire::Attributes:
        return methodCall(object, AccessibleInterface, "GetAttributes");
    case AtspiWire::States:
        return methodCall(object, AccessibleInterface, "GetState");
    case AtspiWire::Children:
        return methodCall(object, AccessibleInterface, "GetChildren");
    case AtspiWire::Name: {
        Message call = methodCall(object, "org.freedesktop.DBus.Properties", "Get");
        const char *interface = AccessibleInterface;
        const char *property = "Name";
        if (call && !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                              &property, DBUS_TYPE_INVALID))
            call.reset();
        return call;
    }
    case AtspiWire::Text: {
        Message call = methodCall(object, "org.a11y.atspi.Text", "GetText");
        const dbus_int32_t start = 0;
        const dbus_int32_t end = -1;
        if (call && !dbus_message_append_args(call.get(), DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end,
                                              DBUS_TYPE_INVALID))
            call.reset();
        return call;
    }
    case AtspiWire::All:
        break;
    }
    return {};
}

QString stringIn(DBusMessageIter *iter)
{
    if (dbus_message_iter_get_arg_type(iter) == DBUS_TYPE_VARIANT) {
        DBusMessageIter inner;
        dbus_message_iter_recurse(iter, &inner);
        return stringIn(&inner);
    }
    if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_STRING)
        return {};
    const char *text = nullptr;
    dbus_message_iter_get_basic(iter, &text);
    return text ? QString::fromUtf8(text) : QString();
}

// The (so) references of an array of them.
std::vector<AtspiObject> referencesIn(DBusMessageIter *array)
{
    std::vector<AtspiObject> objects;
    if (dbus_message_iter_get_arg_type(array) != DBUS_TYPE_ARRAY)
        return objects;
    DBusMessageIter item;
    dbus_message_iter_recurse(array, &item);
    for (; dbus_message_iter_get_arg_type(&item) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&item)) {
        DBusMessageIter field;
        dbus_message_iter_recurse(&item, &field);
        const char *bus = nullptr;
        const char *path = nullptr;
        if (dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_STRING)
            continue;
        dbus_message_iter_get_basic(&field, &bus);
        if (!dbus_message_iter_next(&field) ||
            dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_OBJECT_PATH)
            continue;
        dbus_message_iter_get_basic(&field, &path);
        if (bus && path && std::strcmp(path, "/org/a11y/atspi/null") != 0)
            objects.push_back({bus, path});
    }
    return objects;
}

QMap<QString, QString> attributesIn(DBusMessageIter *array)
{
    QMap<QString, QString> attributes;
    if (dbus_message_iter_get_arg_type(array) != DBUS_TYPE_ARRAY)
        return attributes;
    DBusMessageIter entry;
    dbus_message_iter_recurse(array, &entry);
    for (; dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entry)) {
        DBusMessageIter field;
        dbus_message_iter_recurse(&entry, &field);
        const QString key = stringIn(&field);
        dbus_message_iter_next(&field);
        attributes.insert(key, stringIn(&field));
    }
    return attributes;
}

// State names by their number on the bus.
const QString &stateName(int number)
{
    static const std::vector<QString> names = [] {
        std::vector<QString> table(ATSPI_STATE_LAST_DEFINED + 1);
        auto *states = static_cast<GEnumClass *>(g_type_class_ref(ATSPI_TYPE_STATE_TYPE));
        for (int state = 0; state <= ATSPI_STATE_LAST_DEFINED; ++state) {
            if (const GEnumValue *value = g_enum_get_value(states, state))
                table[state] = QString::fromUtf8(value->value_nick);
        }
        g_type_class_unref(states);
        return table;
    }();
    static const QString unknown;
    return number >= 0 && number < int(names.size()) ? names[number] : unknown;
}

QStringList statesIn(DBusMessageIter *array)
{
    QStringList states;
    if (dbus_message_iter_get_arg_type(array) != DBUS_TYPE_ARRAY)
        return states;
    DBusMessageIter word;
    dbus_message_iter_recurse(array, &word);
    for (int index = 0; dbus_message_iter_get_arg_type(&word) == DBUS_TYPE_UINT32;
         dbus_message_iter_next(&word), ++index) {
        dbus_uint32_t bits = 0;
        dbus_message_iter_get_basic(&word, &bits);
        for (int bit = 0; bit < 32; ++bit) {
            if (bits & (1u << bit)) {
                if (const QString &name = stateName(index * 32 + bit); !name.isEmpty())
                    states << name;
            }
        }
    }
    return states;
}

// One object being read, and where it hangs in the tree.
struct Entry
{
    AtspiObject object;
    AccessibleNode node;
    int depth = 0;
    std::vector<AtspiObject> childObjects;
    std::vector<std::size_t> children;
    bool answered = false;
};

// Puts the part answered in reply into entry.
void takeAnswer(Entry &entry, AtspiWire::Part part, DBusMessage *reply)
{
    DBusMessageIter args;
    if (!dbus_message_iter_init(reply, &args))
        return;
    switch (part) {
    case AtspiWire::Role:
        if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_UINT32) {
            dbus_uint32_t role = 0;
            dbus_message_iter_get_basic(&args, &role);
            entry.node.role = AtspiWire::roleName(role);
            entry.answered = true;
        }
        break;
    case AtspiWire::Name:
        entry.node.name = stringIn(&args);
        break;
    case AtspiWire::Text:
        entry.node.text = stringIn(&args);
        break;
    case AtspiWire::Attributes:
        entry.node.attributes = attributesIn(&args);
        break;
    case AtspiWire::States:
        entry.node.states = statesIn(&args);
        break;
    case AtspiWire::Children:
        entry.childObjects = referencesIn(&args);
        break;
    case AtspiWire::All:
        break;
    }
}

AccessibleNode assemble(std::vector<Entry> &entries, std::size_t index)
{
    AccessibleNode node = std::move(entries[index].node);
    for (const std::size_t child : entries[index].children) {
        if (entries[child].answered)
            node.children << assemble(entries, child);
    }
    return node;
}

} // namespace

QString AtspiWire::roleName(unsigned role)
{
    static QHash<unsigned, QString> names;
    auto it = names.find(role);
    if (it == names.end()) {
        gchar *name = atspi_role_get_name(static_cast<AtspiRole>(role));
        it = names.insert(role, name ? QString::fromUtf8(name) : QString());
        g_free(name);
    }
    return *it;
}

std::optional<AccessibleNode> AtspiWire::readTree(const AtspiObject &object, int depth, int budget,
                                                  unsigned parts)
{
    m_timedOut = false;
    std::vector<Entry> entries;
    entries.push_back({object, {}, 0, {}, {}, false});
    entries.front().node.path = QString::fromStdString(object.path);
    if (depth > 0)
        parts |= Children;
    parts |= Role;
    std::size_t levelStart = 0;
    while (levelStart < entries.size()) {
        const std::size_t levelEnd = entries.size();
        // Every question about this level at once, then the answers.
        std::vector<std::tuple<std::size_t, Part, Pending>> asked;
        for (std::size_t i = levelStart; i < levelEnd; ++i) {
            for (const Part part : {Role, Name, Attributes, States, Text, Children}) {
                if (!(parts & part) || (part == Children && entries[i].depth >= depth))
                    continue;
                Message call = callFor(entries[i].object, part);
                DBusPendingCall *pending = nullptr;
                if (call && dbus_connection_send_with_reply(m_bus, call.get(), &pending, m_timeoutMs) &&
                    pending)
                    asked.emplace_back(i, part, Pending(pending));
            }
        }
        dbus_connection_flush(m_bus);
        for (auto &[index, part, pending] : asked) {
            dbus_pending_call_block(pending.get());
            Message reply(dbus_pending_call_steal_reply(pending.get()));
            if (!reply)
                continue;
            if (dbus_message_get_type(reply.get()) == DBUS_MESSAGE_TYPE_ERROR) {
                if (dbus_message_is_error(reply.get(), DBUS_ERROR_NO_REPLY))
                    m_timedOut = true;
                continue;
            }
            takeAnswer(entries[index], part, reply.get());
        }
        if (m_timedOut || !entries.front().answered)
            return std::nullopt;
        for (std::size_t i = levelStart; i < levelEnd; ++i) {
            for (AtspiObject &child : entries[i].childObjects) {
                if (int(entries.size()) >= budget)
                    break;
                entries[i].children.push_back(entries.size());
                Entry entry{std::move(child), {}, entries[i].depth + 1, {}, {}, false};
                entry.node.path = QString::fromStdString(entry.object.path);
                entries.push_back(std::move(entry));
            }
            entries[i].childObjects.clear();
        }
        levelStart = levelEnd;
    }
    return assemble(entries, 0);
}

namespace {

// Sends call and waits for its answer; none when the answer is an error.
Message ask(DBusConnection *bus, DBusMessage *call, int timeoutMs, bool *timedOut)
{
    DBusError error;
    dbus_error_init(&error);
    Message reply(dbus_connection_send_with_reply_and_block(bus, call, timeoutMs, &error));
    if (timedOut)
        *timedOut = dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY);
    dbus_error_free(&error);
    return reply;
}

} // namespace

std::optional<AtspiObject> AtspiWire::parentOf(const AtspiObject &object)
{
    const char *interface = AccessibleInterface;
    const char *property = "Parent";
    Message call = methodCall(object, "org.freedesktop.DBus.Properties", "Get");
    if (!call || !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                           &property, DBUS_TYPE_INVALID))
        return std::nullopt;
    Message reply = ask(m_bus, call.get(), m_timeoutMs, &m_timedOut);
    DBusMessageIter args;
    if (!reply || !dbus_message_iter_init(reply.get(), &args) ||
        dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_VARIANT)
        return std::nullopt;
    DBusMessageIter inner;
    dbus_message_iter_recurse(&args, &inner);
    if (dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_STRUCT)
        return std::nullopt;
    DBusMessageIter field;
    dbus_message_iter_recurse(&inner, &field);
    const char *bus = nullptr;
    const char *path = nullptr;
    if (dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_STRING)
        return std::nullopt;
    dbus_message_iter_get_basic(&field, &bus);
    if (!dbus_message_iter_next(&field) || dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_OBJECT_PATH)
        return std::nullopt;
    dbus_message_iter_get_basic(&field, &path);
    if (!bus || !path || std::strcmp(path, "/org/a11y/atspi/null") == 0 || std::strcmp(path, RootPath) == 0)
        return std::nullopt;
    return AtspiObject{bus, path};
}

std::vector<AtspiObject> AtspiWire::applications()
{
    Message call = methodCall({RegistryName, RootPath}, AccessibleInterface, "GetChildren");
    Message reply = call ? ask(m_bus, call.get(), m_timeoutMs, nullptr) : Message();
    DBusMessageIter args;
    if (!reply || !dbus_message_iter_init(reply.get(), &args))
        return {};
    return referencesIn(&args);
}

QString AtspiWire::applicationName(const std::string &bus)
{
    const std::optional<AccessibleNode> application = readTree({bus, RootPath}, 0, 1, Name);
    return application ? application->name : QString();
}

std::uint32_t AtspiWire::processOf(const std::string &bus)
{
    Message call(dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "GetConnectionUnixProcessID"));
    const char *name = bus.c_str();
    if (!call || !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
        return 0;
    Message reply = ask(m_bus, call.get(), m_timeoutMs, nullptr);
    dbus_uint32_t pid = 0;
    if (!reply || !dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID))
        return 0;
    return pid;
}

} // namespace vocalia

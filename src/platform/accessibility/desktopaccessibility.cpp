#include "platform/accessibility/desktopaccessibility.h"

#include <QDir>
#include <QFile>

#include <dbus/dbus.h>

#include <unistd.h>

#include <memory>

namespace vocalia {

namespace {

struct MessageUnref
{
    void operator()(DBusMessage *message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// Starting the accessibility bus takes the session bus a moment.
constexpr int EnableMs = 5000;

} // namespace

bool enableDesktopAccessibility()
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *session = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    dbus_error_free(&error);
    if (!session)
        return false;
    dbus_connection_set_exit_on_disconnect(session, FALSE);
    bool enabled = false;
    Message call(dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                              "org.freedesktop.DBus.Properties", "Set"));
    const char *interface = "org.a11y.Status";
    const char *property = "IsEnabled";
    DBusMessageIter args;
    DBusMessageIter value;
    const dbus_bool_t on = TRUE;
    if (call && dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                         &property, DBUS_TYPE_INVALID)) {
        dbus_message_iter_init_append(call.get(), &args);
        if (dbus_message_iter_open_container(&args, DBUS_TYPE_VARIANT, DBUS_TYPE_BOOLEAN_AS_STRING, &value) &&
            dbus_message_iter_append_basic(&value, DBUS_TYPE_BOOLEAN, &on) &&
            dbus_message_iter_close_container(&args, &value)) {
            dbus_error_init(&error);
            Message reply(dbus_connection_send_with_reply_and_block(session, call.get(), EnableMs, &error));
            enabled = reply != nullptr;
            dbus_error_free(&error);
        }
    }
    dbus_connection_close(session);
    dbus_connection_unref(session);
    return enabled;
}

std::vector<RunningProcess> runningProcesses()
{
    std::vector<RunningProcess> processes;
    QFile uptimeFile(QStringLiteral("/proc/uptime"));
    const double uptime =
        uptimeFile.open(QIODevice::ReadOnly) ? uptimeFile.readAll().split(' ').value(0).toDouble() : 0;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    const QString own = QString::number(getuid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const std::uint32_t pid = entry.toUInt(&number);
        if (!number)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QByteArray statusText = status.readAll();
        const qsizetype uidAt = statusText.indexOf("\nUid:\t");
        if (uidAt < 0 || statusText.mid(uidAt + 6).split('\t').value(0).trimmed() != own.toUtf8())
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray statText = stat.readAll();
        const qsizetype open = statText.indexOf('(');
        const qsizetype close = statText.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // Field 22 (start time) counts from field 3, just after the name.
        const QList<QByteArray> fields = statText.mid(close + 2).split(' ');
        RunningProcess process;
        process.pid = pid;
        process.command = QString::fromUtf8(statText.mid(open + 1, close - open - 1));
        process.ageSeconds = fields.size() > 19 && ticks > 0 ? uptime - fields.at(19).toDouble() / ticks : 0;
        processes.push_back(process);
    }
    return processes;
}

QStringList programsMissingFromBus(const QStringList &programs, const QStringList &registered,
                                   const std::vector<RunningProcess> &processes, double minimumAgeSeconds)
{
    QStringList missing;
    for (const QString &program : programs) {
        const QString name = program.toLower();
        if (name.isEmpty() || registered.contains(program, Qt::CaseInsensitive))
            continue;
        for (const RunningProcess &process : processes) {
            const QString command = process.command.toLower();
            const bool same = command == name || command.startsWith(name + QLatin1Char('-'));
            if (same && process.ageSeconds >= minimumAgeSeconds) {
                missing << program;
                break;
            }
        }
    }
    return missing;
}

} // namespace vocalia

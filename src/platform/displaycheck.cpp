#include "platform/displaycheck.h"

#include "platform/x11/xcbconnection.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vocalia {

namespace {

bool isWaylandPlatform(const QByteArray &name)
{
    return name == "wayland" || name.startsWith("wayland-");
}

QString x11Reachable(const DisplayEnvironment &environment)
{
    if (environment.x11Display.isEmpty())
        return QStringLiteral("no display to show its windows on (DISPLAY is not set)");
    xcb_connection_t *connection = nullptr;
    const bool answers = connectXcb(environment.x11Display, connection) != nullptr;
    xcb_disconnect(connection);
    if (answers)
        return {};
    return QStringLiteral("the display %1 cannot be opened (no X server answers there, or it does not let "
                          "this user in)")
        .arg(QString::fromLocal8Bit(environment.x11Display));
}

// A connection to the socket is all that is asked: a compositor that
// accepts it answers Qt too, and a hung one cannot hold the start here.
QString waylandReachable(const DisplayEnvironment &environment)
{
    // Connecting would use up the connection handed down for Qt.
    if (environment.waylandSocketGiven)
        return {};
    const QByteArray path = waylandSocketPath(environment);
    if (path.isEmpty())
        return QStringLiteral("XDG_RUNTIME_DIR is not set");
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (static_cast<size_t>(path.size()) >= sizeof(address.sun_path))
        return QStringLiteral("its socket's path is too long");
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const int result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
    const int error = errno;
    ::close(fd);
    // A compositor with a full backlog is there all the same.
    if (result == 0 || error == EAGAIN || error == EINPROGRESS)
        return {};
    return QStringLiteral("no compositor answers at %1: %2")
        .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(error)));
}

QStringList pluginFolders()
{
    QStringList folders;
    for (const QString &path :
         qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
        folders.append(path);
    for (const QString &path : qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
        folders.append(path + QStringLiteral("/platforms"));
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return folders;
}

// Read from the plugins' metadata, as Qt finds them, without loading them.
bool pluginInstalled(const QByteArray &platform)
{
    const QString wanted = QString::fromLatin1(platform);
    for (const QString &folder : pluginFolders()) {
        const QDir dir(folder);
        for (const QString &file : dir.entryList(QDir::Files)) {
            QPluginLoader plugin(dir.filePath(file));
            const QJsonArray keys = plugin.metaData()
                                        .value(QStringLiteral("MetaData"))
                                        .toObject()
                                        .value(QStringLiteral("Keys"))
                                        .toArray();
            for (const QJsonValue &key : keys) {
                if (key.toString().compare(wanted, Qt::CaseInsensitive) == 0)
                    return true;
            }
        }
    }
    return false;
}

// Why Qt cannot use this platform; empty when it can.
QString whyNot(const QByteArray &platform, const DisplayEnvironment &environment, const DisplayProbes &probes)
{
    if (!probes.installed(platform)) {
        return QStringLiteral("Qt has no platform \"%1\" here%2")
            .arg(QString::fromLocal8Bit(platform),
                 isWaylandPlatform(platform) ? QStringLiteral(" (it comes with the package qt6-wayland)")
                                             : QString());
    }
    if (platform == "xcb")
        return probes.x11(environment);
    if (isWaylandPlatform(platform)) {
        const QString why = probes.wayland(environment);
        if (why.isEmpty())
            return {};
        const QByteArray name =
            environment.waylandDisplay.isEmpty() ? QByteArray("wayland-0") : environment.waylandDisplay;
        return QStringLiteral("the Wayland display %1 cannot be reached (%2)")
            .arg(QString::fromLocal8Bit(name), why);
    }
    // Off-screen, framebuffer, VNC: nothing to ask before Qt starts.
    return {};
}

} // namespace

DisplayEnvironment DisplayEnvironment::current()
{
    DisplayEnvironment environment;
    environment.qpaPlatform = qgetenv("QT_QPA_PLATFORM");
    environment.waylandDisplaySet = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    environment.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    environment.waylandSocketGiven = !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET");
    environment.sessionType = qgetenv("XDG_SESSION_TYPE");
    environment.runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    environment.x11Display = qgetenv("DISPLAY");
    return environment;
}

QList<QByteArray> platformsQtTries(const DisplayEnvironment &environment)
{
    if (!environment.qpaPlatform.isEmpty()) {
        QList<QByteArray> platforms;
        for (const QByteArray &entry : environment.qpaPlatform.split(';')) {
            const qsizetype options = entry.indexOf(':');
            const QByteArray name = (options < 0 ? entry : entry.left(options)).trimmed().toLower();
            if (!name.isEmpty())
                platforms.append(name);
        }
        if (!platforms.isEmpty())
            return platforms;
    }
    if (environment.waylandDisplaySet || environment.sessionType == "wayland")
        return {QByteArrayLiteral("wayland"), QByteArrayLiteral("xcb")};
    return {QByteArrayLiteral("xcb")};
}

DisplayProbes DisplayProbes::real()
{
    return {x11Reachable, waylandReachable, pluginInstalled};
}

QString displayProblem(const DisplayEnvironment &environment, const DisplayProbes &probes)
{
    QStringList reasons;
    for (const QByteArray &platform : platformsQtTries(environment)) {
        const QString why = whyNot(platform, environment, probes);
        if (why.isEmpty())
            return {};
        if (!reasons.contains(why))
            reasons.append(why);
    }
    return reasons.join(QStringLiteral(", and "));
}

QByteArray waylandSocketPath(const DisplayEnvironment &environment)
{
    const QByteArray name =
        environment.waylandDisplay.isEmpty() ? QByteArray("wayland-0") : environment.waylandDisplay;
    if (name.startsWith('/'))
        return name;
    if (environment.runtimeDir.isEmpty())
        return {};
    return environment.runtimeDir + '/' + name;
}

} // namespace vocalia

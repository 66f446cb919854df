#include "support/westonsession.h"

#include "support/childprocess.h"
#include "support/desktopsession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace vocalia::test {

namespace {

// Where Debian keeps weston's backends and Xwayland module (the library
// folder of the machine's architecture, the version in the name); empty
// when the module is nowhere.
QString westonModule(const QString &module)
{
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString &arch : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir archDir(lib.filePath(arch));
        for (const QString &weston : archDir.entryList({QStringLiteral("libweston-*")}, QDir::Dirs)) {
            const QString path = archDir.filePath(weston + u'/' + module);
            if (QFileInfo::exists(path))
                return path;
        }
    }
    return QString();
}

} // namespace

QString WestonSession::missing()
{
    for (const char *tool : {"weston", "Xwayland", "dbus-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
    }
    for (const char *module : {"headless-backend.so", "xwayland.so"}) {
        if (westonModule(QLatin1String(module)).isEmpty())
            return QStringLiteral("weston's %1 is not installed").arg(QLatin1String(module));
    }
    return QString();
}

QString WestonSession::start()
{
    if (const QString why = missing(); !why.isEmpty())
        return why;
    if (!m_runtime.isValid())
        return QStringLiteral("no runtime folder");
    // Wayland wants its runtime folder for the user alone.
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_socket = QStringLiteral("wayland-vocalia-test");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_weston.setProcessEnvironment(env);
    m_weston.setProcessChannelMode(QProcess::MergedChannels);
    endWithThisProcess(m_weston);
    m_weston.start(QStringLiteral("weston"),
                   {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--xwayland"),
                    QStringLiteral("--socket=") + m_socket, QStringLiteral("--idle-time=0"),
                    QStringLiteral("--width=1280"), QStringLiteral("--height=1024")});
    if (!m_weston.waitForStarted())
        return QStringLiteral("weston did not start");
    // It says which X display Xwayland listens on (the first free one).
    static const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
    QByteArray said;
    const QDeadlineTimer deadline(30000);
    while (m_x11Display.isEmpty() || !QFileInfo::exists(m_runtime.filePath(m_socket))) {
        if (deadline.hasExpired() || m_weston.state() != QProcess::Running)
            return QStringLiteral("weston did not come up: ") + QString::fromLocal8Bit(said);
        m_weston.waitForReadyRead(100);
        said += m_weston.readAll();
        if (const QRegularExpressionMatch m = listening.match(QString::fromLocal8Bit(said)); m.hasMatch())
            m_x11Display = m.captured(1);
    }
    if (QString failure = startSessionBus(m_bus, environment(), m_busAddress); !failure.isEmpty())
        return failure;
    qputenv("DISPLAY", m_x11Display.toLocal8Bit());
    qputenv("WAYLAND_DISPLAY", m_socket.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toLocal8Bit());
    qunsetenv("AT_SPI_BUS_ADDRESS");
    return QString();
}

QProcessEnvironment WestonSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    env.insert(QStringLiteral("DISPLAY"), m_x11Display);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

bool WestonSession::turnAccessibilityOn() const
{
    return vocalia::test::turnAccessibilityOn(environment());
}

WestonSession::~WestonSession()
{
    endChildProcess(m_bus);
    endChildProcess(m_weston);
}

} // namespace vocalia::test

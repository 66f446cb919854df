#include "support/pulseserver.h"

#include "support/childprocess.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

namespace vocalia {

PulseServer::PulseServer() = default;

PulseServer::~PulseServer()
{
    stop();
}

bool PulseServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // With a display, libdbus would start a session bus through X11, and two
    // servers on one bus clash over their bus name: the second one exits.
    env.remove(QStringLiteral("DISPLAY"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(
        QStringLiteral("pulseaudio"),
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
         QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error"),
         QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socketPath()),
         QStringLiteral("--load=module-null-sink sink_name=vocalia_null rate=22050")});
    if (!m_process.waitForStarted()) {
        m_error = QStringLiteral("cannot run pulseaudio: %1").arg(m_process.errorString());
        return false;
    }
    const QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QLocalSocket probe;
        probe.connectToServer(socketPath());
        if (probe.waitForConnected(100))
            return true;
        QThread::msleep(20);
    }
    m_error = QStringLiteral("pulseaudio did not open %1").arg(socketPath());
    stop();
    return false;
}

void PulseServer::stop()
{
    test::endChildProcess(m_process);
}

bool PulseServer::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QString PulseServer::errorString() const
{
    return m_error;
}

QByteArray PulseServer::serverString() const
{
    return "unix:" + socketPath().toUtf8();
}

QString PulseServer::socketPath() const
{
    return m_dir.filePath(QStringLiteral("pulse.sock"));
}

QString PulseServer::monitorSource()
{
    return QStringLiteral("vocalia_null.monitor");
}

QProcessEnvironment PulseServer::clientEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(serverString()));
    return env;
}

} // namespace vocalia

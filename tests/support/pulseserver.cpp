#include "support/pulseserver.h"

#include "support/childprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QThread>

#include <cmath>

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
    test::endWithThisProcess(m_process);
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

namespace {
QString pactl(const PulseServer &server, const QStringList &arguments)
{
    QProcess p;
    p.setProcessEnvironment(server.clientEnvironment());
    p.start(QStringLiteral("pactl"), arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

QMap<int, QList<quint32>> PulseServer::streamVolumes() const
{
    QMap<int, QList<quint32>> volumes;
    int stream = -1;
    static const QRegularExpression header(QStringLiteral("^Sink Input #(\\d+)"));
    static const QRegularExpression channel(QStringLiteral("[\\w-]+: (\\d+) /"));
    for (const QString &line :
         pactl(*this, {QStringLiteral("list"), QStringLiteral("sink-inputs")}).split(u'\n')) {
        if (const auto m = header.match(line); m.hasMatch()) {
            stream = m.captured(1).toInt();
        } else if (stream >= 0 && line.trimmed().startsWith(u"Volume:")) {
            for (auto it = channel.globalMatch(line); it.hasNext();)
                volumes[stream] << it.next().captured(1).toUInt();
        }
    }
    return volumes;
}

void PulseServer::setStreamVolume(int stream, quint32 volume) const
{
    pactl(*this, {QStringLiteral("set-sink-input-volume"), QString::number(stream), QString::number(volume)});
}

void PulseServer::playTone(QProcess &player, const QString &folder) const
{
    QFile tone(QDir(folder).filePath(QStringLiteral("tone.raw")));
    if (!tone.open(QIODevice::WriteOnly))
        return;
    QByteArray samples;
    for (int i = 0; i < 44100 * 60; ++i) {
        const auto v = static_cast<qint16>(6000 * std::sin(2 * M_PI * 440 * i / 44100.0));
        for (int c = 0; c < 2; ++c)
            samples.append(reinterpret_cast<const char *>(&v), 2);
    }
    tone.write(samples);
    tone.close();
    player.setProcessEnvironment(clientEnvironment());
    player.start(QStringLiteral("pacat"),
                 {QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                  QStringLiteral("--channels=2"), tone.fileName()});
    player.waitForStarted();
}

} // namespace vocalia

#include "support/desktopsession.h"

#include "support/childprocess.h"
#include "support/processtable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <csignal>

namespace vocalia::test {

namespace {

QString readLine(QProcess &process, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!process.canReadLine() && timer.elapsed() < timeoutMs)
        process.waitForReadyRead(100);
    return QString::fromUtf8(process.readLine()).trimmed();
}

} // namespace

bool DesktopSession::missingTools()
{
    return QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
           QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
           QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty();
}

QString DesktopSession::start()
{
    if (missingTools())
        return QStringLiteral("Xvfb or dbus-run-session is not installed");
    // Xvfb picks a free display and says which.
    m_xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    m_xvfb.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    if (!m_xvfb.waitForStarted())
        return QStringLiteral("Xvfb did not start");
    const QString number = readLine(m_xvfb, 20000);
    if (number.isEmpty())
        return QStringLiteral("Xvfb gave no display number");
    m_display = QLatin1Char(':') + number;

    // Services the bus starts (the accessibility bus among them) see this
    // desktop and keep their sockets in this session's runtime folder, not
    // in one shared with other tests running at the same time.
    if (QString failure = startSessionBus(m_bus, environment(), m_busAddress); !failure.isEmpty())
        return failure;

    qputenv("DISPLAY", m_display.toLocal8Bit());
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toLocal8Bit());
    qunsetenv("AT_SPI_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit());
    return QString();
}

bool DesktopSession::startForTest()
{
    if (missingTools()) {
        QTest::qSkip("needs Xvfb and dbus-run-session", __FILE__, __LINE__);
        return false;
    }
    const QString failure = start();
    return QTest::qVerify(failure.isEmpty(), "start()", qPrintable(failure), __FILE__, __LINE__);
}

QProcessEnvironment DesktopSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    return env;
}

QString startSessionBus(QProcess &bus, QProcessEnvironment environment, QString &address)
{
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    bus.setProcessEnvironment(environment);
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!bus.waitForStarted())
        return QStringLiteral("dbus-daemon did not start");
    address = readLine(bus, 20000);
    if (address.isEmpty())
        return QStringLiteral("dbus-daemon gave no address");
    return QString();
}

bool turnAccessibilityOn(const QProcessEnvironment &session)
{
    QProcess status;
    status.setProcessEnvironment(session);
    status.start(QStringLiteral("dbus-send"),
                 {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                  QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                  QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                  QStringLiteral("string:org.a11y.Status"), QStringLiteral("string:IsEnabled"),
                  QStringLiteral("variant:boolean:true")});
    return status.waitForFinished(30000) && status.exitCode() == 0;
}

bool DesktopSession::turnAccessibilityOn() const
{
    return vocalia::test::turnAccessibilityOn(environment());
}

namespace {

// The environment a process started with, one NUL-separated entry each.
QList<QByteArray> environmentOf(qint64 pid)
{
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    return environ.open(QIODevice::ReadOnly) ? environ.readAll().split('\0') : QList<QByteArray>();
}

} // namespace

bool DesktopSession::stopAccessibilityBus() const
{
    const QMap<qint64, qint64> parents = parentsOfProcesses();
    // The launcher this session's bus started (dbus-daemon may leave it to
    // init) and everything below it.
    const QByteArray ownBus = "DBUS_SESSION_BUS_ADDRESS=" + m_busAddress.toUtf8();
    QList<qint64> doomed;
    for (auto it = parents.begin(); it != parents.end(); ++it) {
        if (commandOf(it.key()).startsWith("at-spi-bus-laun") && environmentOf(it.key()).contains(ownBus))
            doomed << it.key();
    }
    for (qsizetype i = 0; i < doomed.size(); ++i) {
        for (auto it = parents.begin(); it != parents.end(); ++it) {
            if (it.value() == doomed.at(i))
                doomed << it.key();
        }
    }
    if (doomed.isEmpty())
        return false;
    for (const qint64 pid : doomed)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    QDeadlineTimer deadline(20000);
    for (;;) {
        const QMap<qint64, qint64> now = parentsOfProcesses();
        bool gone = true;
        for (const qint64 pid : doomed)
            gone = gone && !now.contains(pid);
        if (gone)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

void DesktopSession::screenshot(const QString &name) const
{
    QDir().mkpath(QStringLiteral(VOCALIA_ARTIFACT_DIR));
    QProcess import;
    import.setProcessEnvironment(environment());
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                            QStringLiteral(VOCALIA_ARTIFACT_DIR "/") + name});
    import.waitForFinished(20000);
}

DesktopSession::~DesktopSession()
{
    for (QProcess *p : {&m_bus, &m_xvfb})
        endChildProcess(*p);
}

bool ClientProcess::start(const QString &program, const QProcessEnvironment &environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, {});
    return m_process.waitForStarted() && readAnswer(30000) && m_answer == QLatin1String("ready");
}

bool ClientProcess::readAnswer(int timeoutMs)
{
    m_answer = readLine(m_process, timeoutMs);
    return !m_answer.isEmpty();
}

bool ClientProcess::command(const QStringList &fields)
{
    QByteArray line;
    for (const QString &field : fields) {
        if (!line.isEmpty())
            line += '\t';
        for (const char c : field.toUtf8()) {
            switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            default:
                line += c;
            }
        }
    }
    m_process.write(line + '\n');
    m_process.waitForBytesWritten(30000);
    return readAnswer(60000) &&
           (m_answer == QLatin1String("ok") || m_answer.startsWith(QLatin1String("ok ")));
}

void ClientProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT);
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

ClientProcess::~ClientProcess()
{
    stop();
}

} // namespace vocalia::test

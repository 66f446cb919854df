#include "support/notificationdaemon.h"

#include "support/childprocess.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <optional>

namespace vocalia::test {

namespace {

const QString DaemonPath = QStringLiteral("/usr/lib/notification-daemon/notification-daemon");

bool serviceOwned(const QProcessEnvironment &session)
{
    QProcess query;
    query.setProcessEnvironment(session);
    query.start(QStringLiteral("dbus-send"),
                {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                 QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                 QStringLiteral("string:org.freedesktop.Notifications")});
    return query.waitForFinished(10000) && query.readAllStandardOutput().contains("boolean true");
}

} // namespace

NotificationDaemon::~NotificationDaemon()
{
    stop();
}

bool NotificationDaemon::missing()
{
    return !QFileInfo(DaemonPath).isExecutable() ||
           QStandardPaths::findExecutable(QStringLiteral("notify-send")).isEmpty() ||
           QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty();
}

QString NotificationDaemon::start(const QProcessEnvironment &session)
{
    m_process.setProcessEnvironment(session);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithThisProcess(m_process);
    m_process.start(DaemonPath, {});
    if (!m_process.waitForStarted())
        return QStringLiteral("notification-daemon did not start");
    const QDeadlineTimer deadline(20000);
    while (!serviceOwned(session)) {
        if (m_process.state() != QProcess::Running)
            return QStringLiteral("notification-daemon ended at once");
        if (deadline.hasExpired())
            return QStringLiteral("notification-daemon did not take its bus name");
        QThread::msleep(100);
    }
    return QString();
}

void NotificationDaemon::stop()
{
    endChildProcess(m_process);
}

namespace {

// Runs notify-send; its output, or nothing when it failed.
std::optional<QByteArray> runNotifySend(const QProcessEnvironment &session, const QStringList &arguments)
{
    QProcess send;
    send.setProcessEnvironment(session);
    send.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    send.start(QStringLiteral("notify-send"), arguments);
    if (!send.waitForFinished(30000) || send.exitStatus() != QProcess::NormalExit || send.exitCode() != 0)
        return std::nullopt;
    return send.readAllStandardOutput();
}

} // namespace

bool NotifySend(const QProcessEnvironment &session, const QString &appName, const QString &summary,
                const QString &body)
{
    return runNotifySend(session, {QStringLiteral("-a"), appName, summary, body}).has_value();
}

quint32 NotifySendInPlace(const QProcessEnvironment &session, const QString &appName, const QString &summary,
                          const QString &body, quint32 replaces)
{
    const std::optional<QByteArray> id =
        runNotifySend(session, {QStringLiteral("-a"), appName, QStringLiteral("-p"), QStringLiteral("-r"),
                                QString::number(replaces), summary, body});
    return id ? id->trimmed().toUInt() : 0;
}

} // namespace vocalia::test

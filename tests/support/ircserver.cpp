#include "support/ircserver.h"

#include "support/childprocess.h"
#include "support/freeport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace vocalia::test {

bool IrcServer::missing()
{
    return QStandardPaths::findExecutable(QStringLiteral("ngircd")).isEmpty() &&
           !QFile::exists(QStringLiteral("/usr/sbin/ngircd"));
}

QString IrcServer::start()
{
    if (missing())
        return QStringLiteral("ngircd is not installed");
    const QString program = QFile::exists(QStringLiteral("/usr/sbin/ngircd"))
                                ? QStringLiteral("/usr/sbin/ngircd")
                                : QStandardPaths::findExecutable(QStringLiteral("ngircd"));
    // A port taken by someone else between the probe and the start is
    // tried again with another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freeLocalPort();
        const QString config = m_dir.filePath(QStringLiteral("ngircd.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write ") + config;
        QByteArray text = "[Global]\nName = irc.vocalia.test\nInfo = Vocalia test server\n"
                          "Listen = 127.0.0.1\nPorts = " +
                          QByteArray::number(m_port) +
                          "\nMotdPhrase = \"Vocalia test server\"\n"
                          "PidFile = " +
                          m_dir.filePath(QStringLiteral("ngircd.pid")).toLocal8Bit() + "\n";
        // Started as root it would refuse to stay root; nobody is enough.
        if (::geteuid() == 0)
            text += "ServerUID = 65534\nServerGID = 65534\n";
        // Every client and bot of the tests comes from 127.0.0.1; one that
        // flooded may linger while the server works off its lines.
        text += "[Limits]\nMaxNickLength = 30\nPongTimeout = 60\nMaxConnectionsIP = 0\n"
                "[Options]\nPAM = no\nIdent = no\nDNS = no\nMorePrivacy = no\n";
        file.write(text);
        file.close();
        // Its log goes to a file: a pipe nobody reads fills up and stops
        // the server in the middle of a test.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("ngircd.log")));
        // Ends with the test; not when started as root, though: its change
        // to nobody undoes the tie.
        endWithThisProcess(m_process);
        m_process.start(program, {QStringLiteral("--nodaemon"), QStringLiteral("--config"), config});
        if (!m_process.waitForStarted())
            return QStringLiteral("ngircd did not start");
        // Up once it answers on its port.
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(500))
                return QString();
            QThread::msleep(100);
        }
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    return QStringLiteral("ngircd did not come up: ") + QString::fromLocal8Bit(m_process.readAll());
}

IrcServer::~IrcServer()
{
    endChildProcess(m_process);
}

bool IrcBot::connectAs(quint16 port, const QString &nick)
{
    m_nick = nick;
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    if (!m_socket.waitForConnected(10000))
        return false;
    send(QStringLiteral("NICK ") + nick);
    send(QStringLiteral("USER %1 0 * :%1").arg(nick));
    return waitFor(QStringLiteral(" 001 "));
}

void IrcBot::send(const QString &line)
{
    m_socket.write(line.toUtf8() + "\r\n");
    m_socket.waitForBytesWritten(5000);
}

void IrcBot::take(int waitMs)
{
    if (m_socket.bytesAvailable() == 0)
        m_socket.waitForReadyRead(waitMs);
    m_buffer += m_socket.readAll();
    qsizetype end;
    while ((end = m_buffer.indexOf("\r\n")) >= 0) {
        const QString line = QString::fromUtf8(m_buffer.left(end));
        m_buffer.remove(0, end + 2);
        if (line.startsWith(QLatin1String("PING ")))
            send(QStringLiteral("PONG ") + line.mid(5));
        m_lines << line;
    }
}

bool IrcBot::waitFor(const QString &fragment, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        for (; m_seen < m_lines.size(); ++m_seen) {
            if (m_lines.at(m_seen).contains(fragment)) {
                ++m_seen;
                return true;
            }
        }
        if (deadline.hasExpired() || m_socket.state() != QAbstractSocket::ConnectedState)
            return false;
        take(100);
    }
}

bool IrcBot::join(const QString &channel)
{
    send(QStringLiteral("JOIN ") + channel);
    // The end of the names list follows the join.
    return waitFor(QStringLiteral(" 366 "));
}

bool IrcBot::waitForMember(const QString &channel, const QString &nick, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        send(QStringLiteral("NAMES ") + channel);
        const qsizetype from = m_lines.size();
        if (!waitFor(QStringLiteral(" 366 "), 5000))
            continue;
        for (qsizetype i = from; i < m_lines.size(); ++i) {
            const QString &line = m_lines.at(i);
            if (!line.contains(QLatin1String(" 353 ")))
                continue;
            const QStringList names = line.section(u':', 2).split(u' ', Qt::SkipEmptyParts);
            for (QString name : names) {
                while (!name.isEmpty() && QStringView(u"@+%~&").contains(name.front()))
                    name.remove(0, 1);
                if (name.compare(nick, Qt::CaseInsensitive) == 0)
                    return true;
            }
        }
        QThread::msleep(300);
    }
    return false;
}

void IrcBot::say(const QString &target, const QString &text)
{
    send(QStringLiteral("PRIVMSG %1 :%2").arg(target, text));
}

void IrcBot::act(const QString &target, const QString &deed)
{
    send(QStringLiteral("PRIVMSG %1 :\x01"
                        "ACTION %2\x01")
             .arg(target, deed));
}

void IrcBot::keepAlive()
{
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        take(0);
}

void IrcBot::quit()
{
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return;
    send(QStringLiteral("QUIT :bye"));
    m_socket.disconnectFromHost();
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.waitForDisconnected(3000);
}

} // namespace vocalia::test

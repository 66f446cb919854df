#include "support/xmppserver.h"

#include "support/childprocess.h"
#include "support/freeport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <unistd.h>

namespace vocalia::test {

namespace {

const QString Prosody = QStringLiteral("/usr/bin/prosody");

QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().replace(u'\'', QLatin1String("&apos;")).toUtf8();
}

} // namespace

bool XmppServer::missing()
{
    return !QFile::exists(Prosody);
}

bool XmppServer::addUser(const QString &user, const QString &password)
{
    // The server's own account store: one small Lua table per user, read
    // when the user signs in.
    const QString folder = m_dir.filePath(QStringLiteral("data/%1/accounts").arg(QLatin1String(Domain)));
    QDir().mkpath(folder);
    QFile file(folder + u'/' + user + QStringLiteral(".dat"));
    const QByteArray text = "return {\n\t[\"password\"] = \"" + password.toUtf8() + "\";\n};\n";
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

bool XmppServer::writeConfig(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray dir = m_dir.path().toUtf8();
    QByteArray text = "pidfile = \"" + dir + "/prosody.pid\"\ndata_path = \"" + dir +
                      "/data\"\ncertificates = \"" + dir +
                      "/certs\"\n"
                      "interfaces = { \"127.0.0.1\" }\nc2s_ports = { " +
                      QByteArray::number(m_port) +
                      " }\n"
                      "c2s_direct_tls_ports = {}\ns2s_ports = {}\nhttp_ports = {}\nhttps_ports = {}\n"
                      "modules_enabled = { \"roster\"; \"saslauth\"; \"disco\"; \"ping\"; \"posix\"; "
                      "\"carbons\"; \"pep\"; \"blocklist\" }\n"
                      "modules_disabled = { \"s2s\" }\n"
                      "c2s_require_encryption = false\nallow_unencrypted_plain_auth = true\n"
                      "authentication = \"internal_plain\"\nstorage = \"internal\"\n"
                      "log = { info = \"" +
                      dir + "/prosody.log\" }\n";
    // Started as root it would stop at once; the test's folder is root's.
    if (::geteuid() == 0)
        text += "run_as_root = true\n";
    text += "VirtualHost \"" + QByteArray(Domain) + "\"\n";
    return file.write(text) == text.size();
}

QString XmppServer::start()
{
    if (missing())
        return QStringLiteral("prosody is not installed");
    QDir().mkpath(m_dir.filePath(QStringLiteral("certs")));
    // A port taken by someone else between the probe and the start is
    // tried again with another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freeLocalPort();
        const QString config = m_dir.filePath(QStringLiteral("prosody.cfg.lua"));
        if (!writeConfig(config))
            return QStringLiteral("cannot write ") + config;
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("prosody.out")));
        endWithThisProcess(m_process);
        m_process.start(Prosody, {QStringLiteral("--config"), config, QStringLiteral("-F")});
        if (!m_process.waitForStarted())
            return QStringLiteral("prosody did not start");
        // Up once it answers on its port.
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(500))
                return QString();
            QThread::msleep(100);
        }
        endChildProcess(m_process);
    }
    QFile log(m_dir.filePath(QStringLiteral("prosody.out")));
    log.open(QIODevice::ReadOnly);
    return QStringLiteral("prosody did not come up: ") + QString::fromUtf8(log.readAll());
}

XmppServer::~XmppServer()
{
    endChildProcess(m_process);
}

QByteArray XmppBuddy::openStream() const
{
    return "<?xml version='1.0'?><stream:stream to='" + QByteArray(XmppServer::Domain) +
           "' xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>";
}

bool XmppBuddy::signIn(quint16 port, const QString &user, const QString &password)
{
    m_user = user;
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    if (!m_socket.waitForConnected(10000))
        return false;
    send(openStream());
    if (!waitForBytes("</stream:features>", 10000))
        return false;
    const QByteArray credentials = '\0' + user.toUtf8() + '\0' + password.toUtf8();
    send("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>" + credentials.toBase64() +
         "</auth>");
    if (!waitForBytes("<success", 10000))
        return false;
    // After the mechanism the stream starts over; then a resource is bound.
    send(openStream());
    if (!waitForBytes("</stream:features>", 10000))
        return false;
    send("<iq type='set' id='bind'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
         "<resource>test</resource></bind></iq>");
    if (!waitForBytes("</jid>", 10000))
        return false;
    send("<presence/>");
    return true;
}

void XmppBuddy::say(const QString &to, const QString &text)
{
    send("<message type='chat' to='" + escaped(to) + "' id='m" + QByteArray::number(++m_nextId) + "'><body>" +
         escaped(text) + "</body></message>");
}

bool XmppBuddy::waitForOnline(const QString &fullJid, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // A ping to a resource nobody holds comes back as an error from
        // the server; the client's own answer is the result.
        const QByteArray id = "ping" + QByteArray::number(++m_nextId);
        send("<iq type='get' to='" + escaped(fullJid) + "' id='" + id +
             "'><ping xmlns='urn:xmpp:ping'/></iq>");
        const QDeadlineTimer answer(5000);
        while (!answer.hasExpired() && m_socket.state() == QAbstractSocket::ConnectedState) {
            take(100);
            const qsizetype at = m_received.indexOf("id='" + id + "'");
            if (at < 0)
                continue;
            const qsizetype start = m_received.lastIndexOf('<', at);
            const qsizetype end = m_received.indexOf('>', at);
            if (end < 0)
                continue; // the rest of its start tag is still on its way
            if (m_received.mid(start, end - start).contains("type='result'"))
                return true;
            break;
        }
        QThread::msleep(300);
    }
    return false;
}

bool XmppBuddy::waitFor(const QString &fragment, int timeoutMs)
{
    return waitForBytes(fragment.toUtf8(), timeoutMs);
}

bool XmppBuddy::waitForBytes(const QByteArray &fragment, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const qsizetype at = m_received.indexOf(fragment, m_seen);
        if (at >= 0) {
            m_seen = at + fragment.size();
            return true;
        }
        if (deadline.hasExpired() || m_socket.state() != QAbstractSocket::ConnectedState)
            return false;
        take(100);
    }
}

void XmppBuddy::send(const QByteArray &xml)
{
    m_socket.write(xml);
    m_socket.waitForBytesWritten(5000);
}

void XmppBuddy::take(int waitMs)
{
    if (m_socket.bytesAvailable() == 0)
        m_socket.waitForReadyRead(waitMs);
    m_received += m_socket.readAll();
}

void XmppBuddy::signOut()
{
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return;
    send("<presence type='unavailable'/></stream:stream>");
    m_socket.disconnectFromHost();
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.waitForDisconnected(3000);
}

} // namespace vocalia::test

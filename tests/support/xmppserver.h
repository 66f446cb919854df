#pragma once

#include <QProcess>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace vocalia::test {

// A real XMPP server (Debian's prosody) of the test's own: on 127.0.0.1
// only, on a port nobody else uses, one domain, its accounts and data in a
// folder of its own, and stopped with the test. Plain connections are
// allowed, so that a client needs no certificate.
class XmppServer
{
public:
    static constexpr const char *Domain = "localhost";

    XmppServer() = default;
    ~XmppServer();
    XmppServer(const XmppServer &) = delete;
    XmppServer &operator=(const XmppServer &) = delete;

    static bool missing();
    // An account user@Domain (letters and digits); before or after start().
    bool addUser(const QString &user, const QString &password);
    // Empty when the server is up and answering; otherwise why not.
    QString start();
    quint16 port() const { return m_port; }
    static QString jid(const QString &user) { return user + u'@' + QLatin1String(Domain); }

private:
    bool writeConfig(const QString &path) const;

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// A small XMPP client the test drives: someone the user chats with. It
// signs in with the plain mechanism over an unencrypted stream and speaks
// only what a chat needs.
class XmppBuddy
{
public:
    // Signs in as user@Domain and says it is available; false when the
    // server did not take it.
    bool signIn(quint16 port, const QString &user, const QString &password);
    // A chat message to a bare or full address.
    void say(const QString &to, const QString &text);
    // Whether the client signed in at fullJid answers a ping, asked until
    // it does or the time is up: it is online and reading its stream.
    bool waitForOnline(const QString &fullJid, int timeoutMs = 60000);
    // Waits for something received holding fragment (as it stands in the
    // stream: XML-escaped).
    bool waitFor(const QString &fragment, int timeoutMs = 20000);
    void signOut();
    QString jid() const { return XmppServer::jid(m_user); }

private:
    void send(const QByteArray &xml);
    // Reads what has come into the kept stream, waiting up to waitMs.
    void take(int waitMs);
    bool waitForBytes(const QByteArray &fragment, int timeoutMs);
    QByteArray openStream() const;

    QTcpSocket m_socket;
    QByteArray m_received;
    qsizetype m_seen = 0; // received bytes waitFor has looked past
    QString m_user;
    int m_nextId = 0;
};

} // namespace vocalia::test

#pragma once

#include "support/freeport.h"

#include <QProcess>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace vocalia::test {

// A real IRC server (Debian's ngircd) of the test's own: on 127.0.0.1 only,
// on a port nobody else uses, configured from a file the test writes, and
// stopped with the test.
class IrcServer
{
public:
    IrcServer() = default;
    ~IrcServer();
    IrcServer(const IrcServer &) = delete;
    IrcServer &operator=(const IrcServer &) = delete;

    static bool missing();
    // Empty when the server is up and answering; otherwise why not.
    QString start();
    quint16 port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// A small IRC client the test drives: someone in the conversations.
class IrcBot
{
public:
    // Connects and waits for the server's welcome.
    bool connectAs(quint16 port, const QString &nick);
    void send(const QString &line);
    // Waits for a line from the server holding fragment.
    bool waitFor(const QString &fragment, int timeoutMs = 20000);
    bool join(const QString &channel);
    // Whether nick is in channel, asked until it is or the time is up.
    bool waitForMember(const QString &channel, const QString &nick, int timeoutMs = 60000);
    void say(const QString &target, const QString &text);
    void act(const QString &target, const QString &deed);
    // Takes what has come and answers the server's pings, without waiting:
    // for a bot that only talks, which the server would otherwise drop
    // after a quiet spell. Nothing for a bot that is not connected.
    void keepAlive();
    void quit();
    const QString &nick() const { return m_nick; }

private:
    // Reads what has come, answers pings; the lines received are kept.
    void take(int waitMs);

    QTcpSocket m_socket;
    QByteArray m_buffer;
    QStringList m_lines;
    qsizetype m_seen = 0; // lines waitFor has looked at
    QString m_nick;
};

} // namespace vocalia::test

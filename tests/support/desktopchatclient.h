#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace vocalia::test {

// One of Debian's desktop chat programs, as packaged, on the test's desktop
// and accessibility bus: Polari (GTK 4, through Telepathy) or irssi in an
// xfce4-terminal signed in to an IRC server on 127.0.0.1 and joined to a
// channel, or Gajim signed in to an XMPP server on 127.0.0.1. It is set up
// from files written into a home folder of its own (no first-run dialogs,
// no question at sign-in) and stopped with the test, also when the test
// dies.
class DesktopChatClient
{
public:
    enum class Kind { Polari, Irssi, Gajim };

    explicit DesktopChatClient(Kind kind) : m_kind(kind) {}
    ~DesktopChatClient();
    DesktopChatClient(const DesktopChatClient &) = delete;
    DesktopChatClient &operator=(const DesktopChatClient &) = delete;

    static bool missing(Kind kind);
    // Whether it chats on IRC (startOnIrc) or on XMPP (startOnXmpp).
    static bool onIrc(Kind kind) { return kind != Kind::Gajim; }

    // Writes the set-up and starts the program signed in as nick and joined
    // to channel; false when it did not start. Signing in takes a while
    // after: wait for the nick in the channel.
    bool startOnIrc(const QString &nick, quint16 port, const QString &channel,
                    const QProcessEnvironment &session);
    // The same as user@XmppServer::Domain; signed in once fullJid() answers.
    bool startOnXmpp(const QString &user, const QString &password, quint16 port,
                     const QProcessEnvironment &session);
    // The address the XMPP program signs in at, resource included.
    QString fullJid() const { return m_fullJid; }
    // Opens the conversation with jid and shows it, as a click on an xmpp:
    // link does (Gajim only).
    bool openChat(const QString &jid);
    // Types text into the conversation its window shows and sends it.
    bool typeLine(const QString &text);
    // Stops it (and the services started for it) as asked, then for good.
    void stop();

    Kind kind() const { return m_kind; }
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    // Its name on the accessibility bus, as "ChatApps" lists the programs.
    QString busName() const;
    // Its home folder: the user's, where its set-up is.
    QString homePath() const { return m_home.path(); }
    const QProcessEnvironment &environment() const { return m_environment; }
    // What it wrote on its standard output and error, for a failing check.
    QString output() const;

private:
    void prepareEnvironment(const QProcessEnvironment &session);
    bool startPolari(const QString &nick, quint16 port, const QString &channel);
    bool startIrssi(const QString &nick, quint16 port, const QString &channel);
    // Starts a service the program needs, with the program's environment.
    bool startService(const QString &program, const QStringList &arguments);
    // Starts the program itself; its output goes to a file.
    bool startProgram(const QString &program, const QStringList &arguments);
    // Runs a short tool to its end in the program's environment.
    bool runTool(const QString &program, const QStringList &arguments, int timeoutMs = 30000) const;
    QStringList gajimCommand() const;

    Kind m_kind;
    QTemporaryDir m_home;
    QProcess m_process;
    std::vector<std::unique_ptr<QProcess>> m_services;
    QProcessEnvironment m_environment;
    QString m_fullJid;
};

} // namespace vocalia::test

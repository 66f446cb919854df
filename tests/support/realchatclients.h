#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vocalia::test {

// One of Debian's chat clients, as packaged, signed in to an IRC server on
// 127.0.0.1 as nick and joined to one channel or several. It is set up from files written
// into a home folder of its own (no first-run dialogs), with accessibility
// on, and stopped with the test. HexChat is read over its D-Bus interface
// on the session bus it is given (support/hexchatremote.h talks to it as
// its user would).
class RealChatClient
{
public:
    enum class Kind { Pidgin, Konversation, HexChat };

    explicit RealChatClient(Kind kind) : m_kind(kind) {}
    ~RealChatClient();
    RealChatClient(const RealChatClient &) = delete;
    RealChatClient &operator=(const RealChatClient &) = delete;

    static bool missing(Kind kind);
    // Writes the set-up and starts the client; false when it did not start
    // (HexChat: until its main window shows). Started again, a client finds
    // what it kept of the run before (HexChat its scrollback).
    // Without accessible, it runs as a user would without the bridge to the
    // accessibility bus turned on.
    bool start(const QString &nick, quint16 port, const QStringList &channels,
               const QProcessEnvironment &session, bool accessible = true);
    bool start(const QString &nick, quint16 port, const QString &channel, const QProcessEnvironment &session,
               bool accessible = true)
    {
        return start(nick, port, QStringList{channel}, session, accessible);
    }
    // For the next start: a Qt client runs as a native Wayland program on
    // the session's compositor instead of on its X server.
    void runOnWayland() { m_onWayland = true; }
    // Stops it as a window manager's close would, then for good.
    void stop();
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    // Its conversation windows' X class, and the source that reads it. HexChat
    // has no source of its own: no class, and its name as a followed
    // program.
    QString windowClass() const;
    QString source() const;
    // Its home folder: the user's, where its set-up is.
    QString homePath() const { return m_home.path(); }
    // The environment it runs in, for tools that act on its windows.
    const QProcessEnvironment &environment() const { return m_environment; }

private:
    static QString program(Kind kind);
    // The client's set-up files and environment; its program, or empty
    // when the files could not be written.
    QString setUp(const QString &nick, quint16 port, const QStringList &channels, bool accessible);
    bool waitForHexChatWindow();

    Kind m_kind;
    bool m_onWayland = false;
    QTemporaryDir m_home;
    QProcess m_process;
    QProcessEnvironment m_environment;
};

} // namespace vocalia::test

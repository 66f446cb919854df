#pragma once

#include "support/ircserver.h"
#include "support/realchatclients.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace vocalia {
class X11WindowSystem;
}

namespace vocalia::test {

class DesktopSession;

// A window manager (openbox), as on a user's desktop, and Pidgin and
// Konversation on it, signed in to an IRC server of their
// own on 127.0.0.1, each with Conversations channels open and readable on
// the accessibility bus; then nothing arrives in them.
class IdleChatClients
{
public:
    static constexpr int Conversations = 3;

    explicit IdleChatClients(DesktopSession &session);
    ~IdleChatClients();
    IdleChatClients(const IdleChatClients &) = delete;
    IdleChatClients &operator=(const IdleChatClients &) = delete;

    // Empty when both clients are up with their conversations readable;
    // otherwise why not.
    QString start();

private:
    static QStringList channelsOf(RealChatClient::Kind kind);
    static QString nickOf(RealChatClient::Kind kind);
    RealChatClient &client(RealChatClient::Kind kind);
    // In all its channels, all its conversations on the accessibility bus.
    bool readable(RealChatClient::Kind kind);
    // Empty when openbox manages the desktop; otherwise why not.
    QString startWindowManager();

    DesktopSession &m_session;
    QProcess m_windowManager;
    IrcServer m_irc;
    IrcBot m_bot;
    RealChatClient m_pidgin{RealChatClient::Kind::Pidgin};
    RealChatClient m_konversation{RealChatClient::Kind::Konversation};
    std::unique_ptr<X11WindowSystem> m_windows;
};

} // namespace vocalia::test

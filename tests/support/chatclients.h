#pragma once

#include "support/memorydesktop.h"

#include <QStringList>

namespace vocalia::test {

enum class ClientKind { AolIm, AolChat, Msn };

// One conversation window of a client and the lines it shows.
struct Conversation
{
    ClientKind kind = ClientKind::AolIm;
    WindowHandle window = NoWindow;
    WindowHandle control = NoWindow;
    QStringList lines;
};

// Imitates the messaging clients on an in-memory desktop: AOL's buddy list
// window, AOL message and chat windows (HTML that ends in the clients' end
// markers) and MSN conversation windows (plain text, CR LF line ends).
class ChatClients
{
public:
    explicit ChatClients(MemoryDesktop &desktop, QString msnTextClass = QStringLiteral("RichEdit20W"))
        : m_desktop(desktop), m_msnTextClass(std::move(msnTextClass))
    {
    }

    // The buddy list window titled "<me>'s Buddy List Window"; its tree holds
    // a first line the reader skips, then lines.
    WindowHandle openAolBuddyList(const QString &me, const QStringList &lines);
    // A conversation window with an empty text control; name is the sender
    // (the room for a chat).
    Conversation open(ClientKind kind, const QString &name);
    // A message as the client shows it, then the control's text updated.
    void say(Conversation &conversation, const QString &from, const QString &text);
    // A line exactly as given (notices, announcements).
    void show(Conversation &conversation, const QString &line);

    static QString render(const Conversation &conversation);
    static QString titleFor(ClientKind kind, const QString &name);
    static QString textClassFor(ClientKind kind, const QString &msnTextClass);
    // The source caption that reads this client.
    static QString sourceFor(ClientKind kind);

private:
    MemoryDesktop &m_desktop;
    QString m_msnTextClass;
};

} // namespace vocalia::test

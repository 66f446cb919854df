#pragma once

#include "clientwindow.h"

#include <QMap>
#include <QStringList>

#include <memory>

namespace vocalia::clients {

// An imitation client's open conversation windows, by the name in their
// title, and the commands every client understands:
//   open NAME [KIND]      a new window (KIND "chat" for an AOL chat room,
//                         "typingfirst" for a message window with the line
//                         typed into above the conversation, "browser" for
//                         another program's window titled like a message
//                         window: "NAME - Instant Message", class WebBrowser)
//   say NAME FROM TEXT    a message arrives
//   show NAME LINE        a line exactly as given (notices, announcements)
//   clear NAME            the history is cleared
//   text NAME TEXT        the whole conversation replaced by TEXT
//   title NAME TITLE      the window's title changed
//   raise NAME            the window comes to the top
//   type NAME TEXT        TEXT in the line typed into
//   insert NAME LINE      LINE shown above the window's other controls
//   close NAME            the window closes
// Answers "ok" or an error text; an empty answer means "not mine".
class ConversationSet
{
public:
    enum class Client { Aol, Msn };
    explicit ConversationSet(Client client) : m_client(client) {}

    QString handle(const QStringList &fields);

private:
    ClientWindow *find(const QString &name) const;
    QString open(const QString &name, const QString &kind);

    Client m_client;
    QMap<QString, std::shared_ptr<ClientWindow>> m_windows;
};

} // namespace vocalia::clients

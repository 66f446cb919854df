#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vocalia {

// One message a watched chat program showed arriving, as read off its
// window: by the shape of what holds it, with no knowledge of the program.
struct ChatArrival
{
    // What held the message.
    enum class Shape {
        LiveList,    // a row added to a live region or log (web and Electron chats)
        GrowingLog,  // text added to a read-only multi-line text (Polari, terminals)
        ChatList,    // a chat list row whose newest message changed (Dino, Gajim)
        RemoteLines, // a program's own remote interface (HexChat over D-Bus)
    };

    Shape shape = Shape::LiveList;
    // The program as it names itself on the bus ("Chromium", "Polari").
    QString program;
    // Where it was said: the page's title (a browser tab), the room, the
    // terminal window's title, the chat list row's name.
    QString conversation;
    // Who said it; empty when the shape does not tell (a growing log's
    // lines carry their senders in their text).
    QString sender;
    // LiveList, ChatList, RemoteLines: one message's text. GrowingLog: the
    // whole lines added, each ending in '\n'.
    QString text;
    // The program itself marks the message as the user's own.
    bool own = false;
    // An action ("/me"): the text holds the sender's name, then the deed
    // ("bob waves").
    bool action = false;
    // When the program's event was received (milliseconds since the epoch).
    qint64 receivedMs = 0;

    bool operator==(const ChatArrival &) const = default;
};

// Follows the chat programs the user listed and tells what arrives in
// them. Rows, lines and texts that were there when a conversation was first
// seen are never told, nor a row a program only drew again (a channel
// switch, a re-render): only what arrives after.
class ChatWatch
{
public:
    virtual ~ChatWatch() = default;

    // Follows the programs whose name (as they give it on the bus, any
    // letter case) is one of programs; the list replaces the one before.
    // Begins watching if not watching already; failing to is logged, once.
    virtual void startWatching(const QStringList &programs) = 0;
    // Stops watching and forgets what was not taken.
    virtual void stopWatching() = 0;
    // What arrived since the last call, oldest first.
    virtual QList<ChatArrival> takeArrivals() = 0;
    // The followed programs found running that cannot be read until they
    // are started again (they started before the desktop's accessibility
    // was turned on), each told once.
    virtual QStringList takeProgramsToRestart() { return {}; }

    // Called from the event loop when arrivals are waiting, so that they
    // are read at once rather than at the next poll.
    void setArrivalHandler(std::function<void()> handler) { m_arrived = std::move(handler); }

protected:
    void tellArrival() const
    {
        if (m_arrived)
            m_arrived();
    }

private:
    std::function<void()> m_arrived;
};

} // namespace vocalia

#pragma once

#include "sources/chatline.h"
#include "text/yieldhooks.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <span>

namespace vocalia {

class WindowSystem;
struct RunState;

// How a source's buddy list is filled when it becomes the source.
enum class BuddyListFill {
    AolBuddyList,      // the rows of the client's buddy list window
    ChatRoomRow,       // one row for the whole room
    MessengerContacts, // the messenger's contact list
    ClipBoardRow,      // one row for the clipboard
    AsTheySpeak,       // empty; senders join as they speak
};

// How messages are found.
enum class Reading {
    ConversationWindows, // a window per conversation, the sender in its title
    ConversationViews,   // views inside a client window, the sender on each line
    ClipBoard,
    Notifications,
    ChatPrograms, // the chat programs the user lists, by the shape of their windows
};

// A client that shows each conversation in a window of its own.
struct WindowClient
{
    QStringView windowClass = {};
    QStringView titleMarker = {}; // the title must contain it (or "- Conversation")
    QStringView textClass = {};   // empty: the rich edit class of this system (RunState)
    QStringView textTitle = {};
    // A chat room's window: everything in it is spoken as this one sender,
    // with the first row's profile and no list lookup. Empty: the title
    // names the sender.
    QStringView roomSender = {};
    // Whether the title names the sender before "- Conversation" when it
    // has one (else before "- Instant Message").
    bool senderBeforeConversation = false;
    // Cuts the window's text down to the conversation; no value while the
    // text is not whole yet. Null: the text is the conversation as it is.
    std::optional<QString> (*trim)(const QString &text, const text::YieldHooks &hooks) = nullptr;
    // Cuts newly arrived text into one piece per message, without the
    // user's own lines, the client's notices and the senders' names; chat
    // room arrivals are kept when announce is 1.
    void (*split)(const QString &newText, const QString &sender, const QString &ownScreenName, int announce,
                  const text::YieldHooks &hooks, QStringList &pieces) = nullptr;
};

// A chat client that shows each conversation in a view of its own inside
// one window (tabs, or views behind a tab bar), with many senders per
// conversation and each line naming its sender.
struct ViewClient
{
    QStringView windowClass;
    ChatLine (*parseLine)(QStringView line);
    QStringList (*configuredNames)(); // the user's names as the client is set up
    // Whether the client announces every text it adds to a conversation
    // (on the accessibility bus), before it has been heard doing so.
    bool announcesText = false;
};

// A kind of control a client's windows hold, and the classes of the windows
// that hold it ("#32770": any dialog window).
struct HeldControl
{
    QStringView controlClass;
    std::array<QStringView, 3> windowClasses;
};

// The one row of a source that lists no senders.
struct SingleRow
{
    QStringView name;
    QStringView subText;
};

// Everything the program knows of one source.
struct SourceDescriptor
{
    QStringView caption;   // toolbar button, "TB" setting, menu entry name
    QStringView menuLabel; // the "Choose Program" entry
    int menuPosition;      // where the entry stands in that menu
    QStringView letter;    // stored buddy voices: "BuddyVoice^<letter>^<name>"
    int picture;           // the source button's picture
    int senderPicture;     // picture of the sender rows (filled or read); -1 none
    // What the reader looks for: the conversation windows' class, or what
    // it looks at instead ("ClipBoard", "Notifications").
    QStringView readerKind;
    Reading reading;
    BuddyListFill buddies;
    QStringView fillTag = {}; // the "w…" tag that fills the buddy list as this source does
    SingleRow row = {};       // ChatRoomRow, ClipBoardRow: the one row
    // Shown one after the other when the buddy list fill finds nobody.
    std::span<const QStringView> unfilled = {};
    const WindowClient *windows = nullptr; // Reading::ConversationWindows
    const ViewClient *views = nullptr;     // Reading::ConversationViews
    // The controls the window system looks for in this client's windows.
    std::span<const HeldControl> controls = {};
    // What to turn on when the client's windows cannot be read because it
    // is not on the accessibility bus; empty: the desktop's general advice.
    QStringView turnOnAdvice = {};
    // BuddyListFill::AolBuddyList: the names in the client's buddy list
    // window, group headings left out; and the user's own screen name,
    // looked for while it is unknown (RunState::myScreenName).
    QStringList (*buddyListNames)(const WindowSystem &windows) = nullptr;
    void (*findOwnName)(const WindowSystem &windows, RunState &state) = nullptr;
};

} // namespace vocalia

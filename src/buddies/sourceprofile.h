#pragma once

#include <QString>
#include <QStringView>

#include <span>

namespace vocalia {

// Window classes of the conversation windows the reader knows.
inline constexpr char16_t AolMessageClass[] = u"AIM_IMessage";
inline constexpr char16_t AolChatClass[] = u"AIM_ChatWnd";
inline constexpr char16_t MsnClass[] = u"IMWindowClass";
inline constexpr char16_t PidginClass[] = u"Pidgin";
inline constexpr char16_t KonversationClass[] = u"konversation";

// What the reader looks at for a source that is not a window class.
inline constexpr char16_t ClipBoardKind[] = u"ClipBoard";
inline constexpr char16_t NotificationsKind[] = u"Notifications";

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
};

// Everything the program knows of one source, apart from how its lines are
// cut (the monitor's clients, found by readerKind).
struct SourceProfile
{
    QStringView caption;   // toolbar button, "TB" setting, menu entry name
    QStringView menuLabel; // the "Choose Program" entry
    int menuPosition;      // where the entry stands in that menu
    QStringView letter;    // stored buddy voices: "BuddyVoice^<letter>^<name>"
    int picture;           // the source button's picture
    int senderPicture;     // picture of a sender row the reader adds; -1 none
    QStringView readerKind;
    Reading reading;
    BuddyListFill buddies;
};

// Every source, in the order of the toolbar's drop-down.
std::span<const SourceProfile> sourceProfiles();

// The source of that caption; null for a caption that is no source (the
// placeholder before one is chosen, a dictionary entry).
const SourceProfile *sourceProfile(QStringView caption);

// The source whose reader looks for that kind; null for none.
const SourceProfile *sourceProfileReading(QStringView readerKind);

} // namespace vocalia

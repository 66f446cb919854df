#include "sources/aolchat/aolchatsource.h"

#include "sources/aolim/aollines.h"

namespace vocalia {

namespace {

// The room's one row, and the sender all of a room's lines are spoken as.
constexpr QStringView RoomRow = u"AOL Chat Room";

std::optional<QString> trimRoom(const QString &text, const text::YieldHooks &hooks)
{
    return trimAolConversation(text, u"</BODY></HTML>", hooks);
}

void splitRoom(const QString &newText, const QString &sender, const QString &ownScreenName, int announce,
               const text::YieldHooks &hooks, QStringList &pieces)
{
    splitAolLines(newText, false, sender, ownScreenName, announce, hooks, pieces);
}

constexpr WindowClient Windows{
    .windowClass = u"AIM_ChatWnd",
    .titleMarker = u"Chat Room",
    .textClass = u"WndAte32Class",
    .textTitle = u"AteWindow",
    .roomSender = RoomRow,
    .trim = trimRoom,
    .split = splitRoom,
};

constexpr HeldControl Controls[] = {
    {u"WndAte32Class", {u"AIM_ChatWnd"}},
};

} // namespace

constinit const SourceDescriptor AolChatSource{
    .caption = u"AOL IM - Chat",
    .menuLabel = u"AOL IM Chat Room",
    .menuPosition = 1,
    .letter = u"C",
    .picture = 7,
    .senderPicture = 1,
    .readerKind = Windows.windowClass,
    .reading = Reading::ConversationWindows,
    .buddies = BuddyListFill::ChatRoomRow,
    .fillTag = u"wAOLC",
    .row = {RoomRow, {}},
    .windows = &Windows,
    .controls = Controls,
};

} // namespace vocalia

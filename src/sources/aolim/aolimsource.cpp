#include "sources/aolim/aolimsource.h"

#include "sources/aolim/aolbuddylist.h"
#include "sources/aolim/aollines.h"

namespace vocalia {

namespace {

std::optional<QString> trimMessage(const QString &text, const text::YieldHooks &hooks)
{
    return trimAolConversation(text, u"</FONT></BODY></HTML>", hooks);
}

void splitMessage(const QString &newText, const QString &sender, const QString &ownScreenName, int announce,
                  const text::YieldHooks &hooks, QStringList &pieces)
{
    splitAolLines(newText, true, sender, ownScreenName, announce, hooks, pieces);
}

constexpr WindowClient Windows{
    .windowClass = u"AIM_IMessage",
    .titleMarker = u"- Instant Message",
    .textClass = u"WndAte32Class",
    .textTitle = u"AteWindow",
    .trim = trimMessage,
    .split = splitMessage,
};

constexpr HeldControl Controls[] = {
    {u"WndAte32Class", {u"AIM_IMessage"}},
    {u"_Oscar_TabGroup", {u"_Oscar_BuddyListWin"}},
    {u"_Oscar_Tree", {u"_Oscar_BuddyListWin", u"#32770"}},
    {u"#32770", {u"_Oscar_BuddyListWin", u"#32770"}},
};

constexpr QStringView Unfilled[] = {
    u"AOL Instant Messenger not loaded, not logged in, or no buddies are logged on.",
    u"Please also be sure  AOL Instant Messenger is visible (not minimized)",
};

} // namespace

constinit const SourceDescriptor AolImSource{
    .caption = u"AOL IM",
    .menuLabel = u"AOL Instant Messenger",
    .menuPosition = 0,
    .letter = u"A",
    .picture = 7,
    .senderPicture = 1,
    .readerKind = Windows.windowClass,
    .reading = Reading::ConversationWindows,
    .buddies = BuddyListFill::AolBuddyList,
    .fillTag = u"wAOL",
    .unfilled = Unfilled,
    .windows = &Windows,
    .controls = Controls,
    .buddyListNames = aolBuddyListNames,
    .findOwnName = findAolScreenName,
};

} // namespace vocalia

#include "sources/msn/msnsource.h"

#include "sources/msn/msnlines.h"

namespace vocalia {

namespace {

void split(const QString &newText, const QString &sender, const QString & /*ownScreenName*/, int /*announce*/,
           const text::YieldHooks & /*hooks*/, QStringList &pieces)
{
    splitMsnLines(newText, sender, pieces);
}

// The messenger's text is plain: no trim. Its control's class depends on
// the system's version (RunState::richEditClass).
constexpr WindowClient Windows{
    .windowClass = u"IMWindowClass",
    .titleMarker = u"- Instant Message",
    .senderBeforeConversation = true,
    .split = split,
};

constexpr HeldControl Controls[] = {
    {u"RichEdit20A", {u"IMWindowClass"}},
    {u"RichEdit20W", {u"IMWindowClass"}},
};

constexpr QStringView Unfilled[] = {u"MSN Messenger not loaded or not logged in."};

} // namespace

constinit const SourceDescriptor MsnSource{
    .caption = u"MSN",
    .menuLabel = u"MSN Messenger",
    .menuPosition = 3,
    .letter = u"M",
    .picture = 8,
    .senderPicture = 3,
    .readerKind = Windows.windowClass,
    .reading = Reading::ConversationWindows,
    .buddies = BuddyListFill::MessengerContacts,
    .fillTag = u"wMicro",
    .unfilled = Unfilled,
    .windows = &Windows,
    .controls = Controls,
};

} // namespace vocalia

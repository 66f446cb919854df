/*
 * Holds one fixed table with a row per message source and answers lookups in it by caption or by
 * reader kind. The rest of the program takes a source's pictures, reading method and buddy list
 * fill from its row instead of testing captions itself. The rows are constant and live as long as
 * the program, so the pointers and the span handed out stay valid.
 */
#include "buddies/sourceprofile.h"

#include "buddies/currentsource.h"

#include <algorithm>

namespace vocalia {

namespace {

using F = BuddyListFill;
using R = Reading;

// The toolbar's drop-down lists the sources in this order; the menu in the
// order of menuPosition.
const SourceProfile Profiles[] = {
    {sources::AolIm, u"AOL Instant Messenger", 0, u"A", pictures::AolSource, pictures::AolBuddy,
     AolMessageClass, R::ConversationWindows, F::AolBuddyList},
    {sources::AolChat, u"AOL IM Chat Room", 1, u"C", pictures::AolSource, -1, AolChatClass,
     R::ConversationWindows, F::ChatRoomRow},
    {sources::Msn, u"MSN Messenger", 3, u"M", pictures::MsnSource, pictures::MsnContact, MsnClass,
     R::ConversationWindows, F::MessengerContacts},
    {sources::ClipBoard, u"ClipBoard", 2, u"B", pictures::ClipBoardSource, -1, ClipBoardKind, R::ClipBoard,
     F::ClipBoardRow},
    {sources::Pidgin, u"Pidgin", 4, u"P", pictures::PidginSource, pictures::PidginBuddy, PidginClass,
     R::ConversationViews, F::AsTheySpeak},
    {sources::Konversation, u"Konversation", 5, u"K", pictures::KonversationSource,
     pictures::KonversationBuddy, KonversationClass, R::ConversationViews, F::AsTheySpeak},
    {sources::Notifications, u"Desktop notifications", 6, u"N", pictures::NotificationsSource,
     pictures::NotificationSender, NotificationsKind, R::Notifications, F::AsTheySpeak},
};

} // namespace

std::span<const SourceProfile> sourceProfiles()
{
    return Profiles;
}

// Compares the whole caption, letter case included. Callers use the null answer to tell a
// dictionary entry from a source, so a caption must match its row exactly.
const SourceProfile *sourceProfile(QStringView caption)
{
    const auto found = std::find_if(std::begin(Profiles), std::end(Profiles),
                                    [caption](const SourceProfile &p) { return p.caption == caption; });
    return found == std::end(Profiles) ? nullptr : found;
}

// Returns the first row with that kind, so each kind should stand in one row only: "Pidgin" as a
// window class leads to the Pidgin row.
const SourceProfile *sourceProfileReading(QStringView readerKind)
{
    const auto found =
        std::find_if(std::begin(Profiles), std::end(Profiles),
                     [readerKind](const SourceProfile &p) { return p.readerKind == readerKind; });
    return found == std::end(Profiles) ? nullptr : found;
}

} // namespace vocalia

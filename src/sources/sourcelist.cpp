#include "sources/sourcelist.h"

#include "sources/anychat/anychatsource.h"
#include "sources/aolchat/aolchatsource.h"
#include "sources/aolim/aolimsource.h"
#include "sources/clipboard/clipboardsource.h"
#include "sources/konversation/konversationsource.h"
#include "sources/msn/msnsource.h"
#include "sources/notifications/notificationssource.h"
#include "sources/pidgin/pidginsource.h"

#include <algorithm>

namespace vocalia {

namespace {

// The toolbar's drop-down lists the sources in this order; the menu in the
// order of their menu positions. One line a source.
// clang-format off
const SourceDescriptor *const Sources[] = {
    &AolImSource,
    &AolChatSource,
    &MsnSource,
    &ClipBoardSource,
    &PidginSource,
    &KonversationSource,
    &NotificationsSource,
    &AnyChatSource,
};
// clang-format on

template <typename Wanted> const SourceDescriptor *findSource(Wanted wanted)
{
    const auto found = std::find_if(std::begin(Sources), std::end(Sources),
                                    [&wanted](const SourceDescriptor *source) { return wanted(*source); });
    return found == std::end(Sources) ? nullptr : *found;
}

void addHome(QList<ControlHome> &homes, const HeldControl &held)
{
    const QString controlClass = held.controlClass.toString();
    auto home = std::find_if(homes.begin(), homes.end(), [&controlClass](const ControlHome &h) {
        return h.controlClass == controlClass;
    });
    if (home == homes.end())
        home = homes.insert(homes.end(), ControlHome{controlClass, {}});
    for (QStringView windowClass : held.windowClasses) {
        if (!windowClass.isEmpty() && !home->windowClasses.contains(windowClass))
            home->windowClasses.append(windowClass.toString());
    }
}

} // namespace

std::span<const SourceDescriptor *const> sourceDescriptors()
{
    return Sources;
}

const SourceDescriptor *sourceDescriptor(QStringView caption)
{
    return findSource([caption](const SourceDescriptor &s) { return s.caption == caption; });
}

const SourceDescriptor *sourceReadingKind(QStringView readerKind)
{
    return findSource([readerKind](const SourceDescriptor &s) { return s.readerKind == readerKind; });
}

const SourceDescriptor *sourceReading(Reading reading)
{
    return findSource([reading](const SourceDescriptor &s) { return s.reading == reading; });
}

ClientWindows clientWindows()
{
    ClientWindows clients;
    for (const SourceDescriptor *source : Sources) {
        // Controls of one class held by several clients' windows are looked
        // for in any of them.
        for (const HeldControl &held : source->controls)
            addHome(clients.controlHomes, held);
        if (source->views)
            clients.viewClients.append(source->views->windowClass.toString());
        if (!source->turnOnAdvice.isEmpty())
            clients.turnOnAdvice.append({source->readerKind.toString(), source->turnOnAdvice.toString()});
    }
    return clients;
}

} // namespace vocalia

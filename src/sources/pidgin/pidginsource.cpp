#include "sources/pidgin/pidginsource.h"

#include "sources/pidgin/pidginlines.h"

#include <QDir>

namespace vocalia {

namespace {

QStringList configuredNames()
{
    return pidginOwnNames(QDir::homePath() + QStringLiteral("/.purple/accounts.xml"));
}

constexpr ViewClient Views{
    .windowClass = u"Pidgin",
    .parseLine = parsePidginLine,
    .configuredNames = configuredNames,
    .announcesText = true,
};

} // namespace

constinit const SourceDescriptor PidginSource{
    .caption = u"Pidgin",
    .menuLabel = u"Pidgin",
    .menuPosition = 4,
    .letter = u"P",
    .picture = 12,
    .senderPicture = 14,
    .readerKind = Views.windowClass,
    .reading = Reading::ConversationViews,
    .buddies = BuddyListFill::AsTheySpeak,
    .views = &Views,
    .turnOnAdvice = u"GTK 2 programs such as Pidgin need the gail and bridge modules: install "
                    u"libatk-adaptor and libgail-common and start Pidgin as "
                    u"GTK_MODULES=gail:atk-bridge pidgin.",
};

} // namespace vocalia

#include "sources/konversation/konversationsource.h"

#include "sources/konversation/konversationlines.h"

#include <QStandardPaths>

namespace vocalia {

namespace {

QStringList configuredNames()
{
    return konversationOwnNames(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                QStringLiteral("/konversationrc"));
}

constexpr ViewClient Views{
    .windowClass = u"konversation",
    .parseLine = parseKonversationLine,
    .configuredNames = configuredNames,
    .announcesText = true,
};

} // namespace

constinit const SourceDescriptor KonversationSource{
    .caption = u"Konversation",
    .menuLabel = u"Konversation",
    .menuPosition = 5,
    .letter = u"K",
    .picture = 13,
    .senderPicture = 15,
    .readerKind = Views.windowClass,
    .reading = Reading::ConversationViews,
    .buddies = BuddyListFill::AsTheySpeak,
    .views = &Views,
    .turnOnAdvice = u"Start Konversation with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 (or turn accessibility "
                    u"on in the desktop's settings); a Qt 5 program started while the accessibility "
                    u"bus is up sometimes misses it, so quit Konversation and start it again.",
};

} // namespace vocalia

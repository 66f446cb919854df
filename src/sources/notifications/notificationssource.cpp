#include "sources/notifications/notificationssource.h"

namespace vocalia {

constinit const SourceDescriptor NotificationsSource{
    .caption = u"Desktop notifications",
    .menuLabel = u"Desktop notifications",
    .menuPosition = 6,
    .letter = u"N",
    .picture = 16,
    .senderPicture = 17,
    .readerKind = u"Notifications",
    .reading = Reading::Notifications,
    .buddies = BuddyListFill::AsTheySpeak,
};

} // namespace vocalia

#include "sources/anychat/anychatsource.h"

namespace vocalia {

constinit const SourceDescriptor AnyChatSource{
    .caption = u"Any chat program",
    .menuLabel = u"Any chat program",
    .menuPosition = 7,
    .letter = u"G",
    .picture = 18,
    .senderPicture = 19,
    .readerKind = u"ChatPrograms",
    .reading = Reading::ChatPrograms,
    .buddies = BuddyListFill::AsTheySpeak,
};

} // namespace vocalia

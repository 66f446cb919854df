#include "sources/clipboard/clipboardsource.h"

namespace vocalia {

namespace {

constexpr QStringView Caption = u"ClipBoard";

} // namespace

constinit const SourceDescriptor ClipBoardSource{
    .caption = Caption,
    .menuLabel = Caption,
    .menuPosition = 2,
    .letter = u"B",
    .picture = 11,
    .senderPicture = 11,
    .readerKind = Caption,
    .reading = Reading::ClipBoard,
    .buddies = BuddyListFill::ClipBoardRow,
    .fillTag = u"wClipBoard",
    .row = {Caption, Caption},
};

} // namespace vocalia

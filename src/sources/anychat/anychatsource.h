#pragma once

#include "sources/sourcedescriptor.h"

namespace vocalia {

// Every chat program the user lists in Setup ("ChatApps"), read by the shape
// of its windows: web and Electron chats in a browser, rooms and terminals
// whose text grows, chat lists, HexChat over its remote interface, and the
// programs' desktop notifications.
extern const SourceDescriptor AnyChatSource;

} // namespace vocalia

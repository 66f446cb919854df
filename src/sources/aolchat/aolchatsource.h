#pragma once

#include "sources/sourcedescriptor.h"

namespace vocalia {

// The AOL client's chat rooms: a window per room, read as one sender.
extern const SourceDescriptor AolChatSource;

} // namespace vocalia

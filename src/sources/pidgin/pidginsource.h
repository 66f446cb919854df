#pragma once

#include "sources/sourcedescriptor.h"

namespace vocalia {

// Pidgin's conversations: views of one window, senders joining the buddy list as they speak.
extern const SourceDescriptor PidginSource;

} // namespace vocalia

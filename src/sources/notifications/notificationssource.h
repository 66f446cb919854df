#pragma once

#include "sources/sourcedescriptor.h"

namespace vocalia {

// The desktop's notifications, each program that posts them a sender.
extern const SourceDescriptor NotificationsSource;

} // namespace vocalia

#pragma once

#include "sources/sourcedescriptor.h"

namespace vocalia {

// The MSN messenger's conversations: a window per contact, the buddy list filled from the messenger's
// contacts.
extern const SourceDescriptor MsnSource;

} // namespace vocalia

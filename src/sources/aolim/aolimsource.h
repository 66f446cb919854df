#pragma once

#include "sources/sourcedescriptor.h"

namespace vocalia {

// The AOL client's instant messages: a window per buddy, the buddy list filled from the client's buddy list
// window.
extern const SourceDescriptor AolImSource;

} // namespace vocalia

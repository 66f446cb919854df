#pragma once

#include "sources/sourcedescriptor.h"

namespace vocalia {

// Text copied in any program, read as one row.
extern const SourceDescriptor ClipBoardSource;

} // namespace vocalia

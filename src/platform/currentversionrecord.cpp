#include "platform/platformfactory.h"

namespace vocalia {

// Linux text controls hold Unicode text, which the program reads the way it
// reads the wide-character edit controls of the 2000 family.
VersionRecord currentVersionRecord()
{
    return VersionRecord{5, 1, 2};
}

} // namespace vocalia

#pragma once

#include <functional>

namespace vocalia::text {

// What a long text loop asks of the program around it: whether the user has
// asked it to stop. The default never stops. The loops are linear (ten
// megabytes go through the whole chain in a small fraction of a second), so
// none of them lets events run.
struct YieldHooks
{
    std::function<bool()> stopRequested = [] { return false; };
};

} // namespace vocalia::text

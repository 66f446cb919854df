#pragma once

#include <functional>

namespace vocalia::text {

// What a long text loop asks of the program around it: whether the user has
// asked it to stop, and to let pending events run (where a stop is asked
// for). The defaults never stop and have no events to run.
struct YieldHooks
{
    std::function<bool()> stopRequested = [] { return false; };
    std::function<void()> processEvents = [] {};
};

} // namespace vocalia::text

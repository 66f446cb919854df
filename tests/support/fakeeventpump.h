#pragma once

#include "base/eventpump.h"

#include <functional>

namespace vocalia::test {

// Counts the times events were let run and can run a scripted action on a
// given call, standing in for the user acting while the program yields.
class FakeEventPump : public EventPump
{
public:
    void processEvents() override { step(); }
    void waitForEvents() override
    {
        ++waits;
        step();
    }

    int calls = 0;
    int waits = 0;
    // Runs on every call with the call's 1-based number.
    std::function<void(int)> onCall;

private:
    void step()
    {
        ++calls;
        if (onCall)
            onCall(calls);
    }
};

} // namespace vocalia::test

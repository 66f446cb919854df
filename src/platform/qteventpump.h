#pragma once

#include "base/eventpump.h"

namespace vocalia {

// Runs pending events through the application's event loop.
class QtEventPump : public EventPump
{
public:
    void ProcessEvents() override;
    void WaitForEvents() override;
};

} // namespace vocalia

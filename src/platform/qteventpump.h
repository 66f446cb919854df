#pragma once

#include "base/eventpump.h"

namespace vocalia {

// Runs pending events through the application's event loop.
class QtEventPump : public EventPump
{
public:
    void processEvents() override;
    void waitForEvents() override;
};

} // namespace vocalia

#pragma once

#include "base/eventpump.h"

namespace vocalia {

// Runs pending events through the application's event loop. Nothing in the
// program asks it to any more: the readers' passes, the speech queue and the
// text rules run through without letting events run, and the waits the user
// sees are the modal windows'. The pump is still handed to the readers.
class QtEventPump : public EventPump
{
public:
    void processEvents() override;
    void waitForEvents() override;
};

} // namespace vocalia

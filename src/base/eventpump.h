#pragma once

namespace vocalia {

// Lets pending events run from inside a long operation, so the window stays
// responsive while the program speaks, reads a window or fetches a page.
class EventPump
{
public:
    virtual ~EventPump() = default;

    // Runs the events that are pending now, without waiting.
    virtual void processEvents() = 0;
    // Blocks until at least one event arrives, then runs what is pending.
    // Used by waits, so that waiting costs no processor time.
    virtual void waitForEvents() = 0;
};

// For tools, fuzzers and benchmarks that have no events to run.
class IdleEventPump final : public EventPump
{
public:
    void processEvents() override {}
    void waitForEvents() override {}
};

} // namespace vocalia

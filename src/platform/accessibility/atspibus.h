#pragma once

#include <functional>

namespace vocalia {

// The accessibility library's one connection per process. Its bus traffic
// runs on a context of its own, drained between questions, so that Qt's
// event loop is never entered from inside a call.
namespace atspibus {

// Connects on the first call; whether the library is connected. The
// library cannot connect again once its bus went away: a process that
// outlives the bus has to leave reading to a new one.
bool connect();
// Whether the connection was made and has not been lost since (no call).
bool connected();
// lost runs once, from the Qt loop, when the connection is found closed.
void whenLost(std::function<void()> lost);
// Takes what programs have announced off the bus. Run between calls, never
// from inside another library's dispatch.
void drain();

} // namespace atspibus

} // namespace vocalia

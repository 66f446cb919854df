#pragma once

namespace vocalia {

// The accessibility library's one connection per process. Its bus traffic
// runs on a context of its own, drained between questions, so that Qt's
// event loop is never entered from inside a call.
namespace atspibus {

// Connects on the first call; whether the library is connected.
bool connect();
// Takes what programs have announced off the bus. Run between calls, never
// from inside another library's dispatch.
void drain();

} // namespace atspibus

} // namespace vocalia

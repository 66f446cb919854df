#pragma once

#include "base/speechcontrol.h"

#include <chrono>

namespace vocalia {

// Blocks on events until the control is no longer Speaking or the time is
// up; returns the state it ended in.
int waitWhileSpeaking(SpeechControl &speech, std::chrono::milliseconds timeout = std::chrono::seconds(30));

} // namespace vocalia

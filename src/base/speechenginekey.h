#pragma once

#include "base/registry.h"

namespace vocalia {

// The speech engines key: the value named "MSTTSSyn" is the engine the
// program speaks with and has to come first.
namespace engines {
inline constexpr RegistryRoot Root = RegistryRoot::LocalMachine;
inline constexpr char16_t KeyPath[] = u"SOFTWARE\\Voice\\TextToSpeech\\Engine";
inline constexpr char16_t EngineName[] = u"MSTTSSyn";
} // namespace engines

} // namespace vocalia

#pragma once

#include "shell/startup.h"

#include <QObject>

#include <memory>

namespace vocalia {

class EventPump;
class SettingsStore;
class SpeechControl;

// The one place where the program's outside world is chosen.
std::unique_ptr<SettingsStore> CreateSettingsStore();
// The speech engine speaking on the desktop's audio device.
std::unique_ptr<SpeechControl> CreateSpeechControl(QObject *parent = nullptr);
std::unique_ptr<EventPump> CreateEventPump();
VersionRecord CurrentVersionRecord();

} // namespace vocalia

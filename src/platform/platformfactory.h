#pragma once

#include "shell/startup.h"

#include <QObject>

#include <memory>

namespace vocalia {

class Clipboard;
class EventPump;
class MessengerContacts;
class SettingsStore;
class SpeechControl;
class WindowSystem;

// The one place where the program's outside world is chosen.
std::unique_ptr<SettingsStore> CreateSettingsStore();
// The speech engine speaking on the desktop's audio device.
std::unique_ptr<SpeechControl> CreateSpeechControl(QObject *parent = nullptr);
std::unique_ptr<EventPump> CreateEventPump();
// The messaging clients' windows. Reading other programs' windows on Linux
// (X11 stacking plus the accessibility bus) is not there yet: this desktop
// shows no windows, so the AOL sources report the client as not loaded and
// fall back to the clipboard.
std::unique_ptr<WindowSystem> CreateWindowSystem();
// MSN Messenger's contacts. No messenger automation is reachable yet:
// connecting always fails, so the MSN source reports the client as not
// loaded and falls back to the clipboard.
std::unique_ptr<MessengerContacts> CreateMessengerContacts();
// The desktop clipboard; needs a QGuiApplication.
std::unique_ptr<Clipboard> CreateClipboard();
VersionRecord CurrentVersionRecord();

} // namespace vocalia

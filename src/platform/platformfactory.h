#pragma once

#include "base/versionrecord.h"

#include <QObject>

#include <memory>
#include <vector>

namespace vocalia {

class Clipboard;
struct ClientWindows;
class EventPump;
class GlobalKeys;
class ChatWatch;
class LanguageGuesser;
class MessengerContacts;
class NotificationWatch;
class ProgramInstance;
class RemoteCommands;
class SettingsStore;
class SoundDucking;
class SpeechControl;
class WindowSystem;

// The one place where the program's outside world is chosen.

// Why the program's windows cannot be shown: none of the platforms Qt
// would try (the X server, the Wayland compositor) can be reached. Empty
// when one of them can.
QString displayProblem();
// Which copy of the program this start is: the program's name on the
// session bus (DbusProgramInstance), or without a session bus a lock in the
// user's runtime folder (RuntimeLockInstance). Needs a QCoreApplication.
std::unique_ptr<ProgramInstance> createProgramInstance();
// The program's commands offered to the session's other programs, when the
// instance is the one copy on the session bus; without a bus nothing.
void offerRemoteCommands(ProgramInstance &instance, RemoteCommands &commands);
// The user's settings; *writeProblem tells why changes cannot be kept in
// the file (empty when they can).
std::unique_ptr<SettingsStore> createSettingsStore(QString *writeProblem = nullptr);
// The speech engine speaking on the desktop's audio device.
std::unique_ptr<SpeechControl> createSpeechControl(QObject *parent = nullptr);
// The engine the user chose in Setup ("Engine"): espeak-ng, or the desktop's
// speech service. When the service cannot be reached, espeak-ng, with the
// message to show in *fallbackMessage.
std::unique_ptr<SpeechControl> createChosenSpeechControl(const SettingsStore &settings,
                                                         QString *fallbackMessage, QObject *parent = nullptr);
std::unique_ptr<EventPump> createEventPump();
// The messaging clients' windows: X11 for the top-level windows, the
// accessibility bus for their controls (X11WindowSystem), knowing of the
// clients what clients says; on a Wayland session or without an X server,
// the programs with no X11 window are found by their accessible frames.
std::unique_ptr<WindowSystem> createWindowSystem(const ClientWindows &clients);
// MSN Messenger's contacts, from the messenger's service on the session bus
// (DbusMessengerContacts); connecting fails while no such service runs.
std::unique_ptr<MessengerContacts> createMessengerContacts();
// The desktop clipboard (QtClipboard, checking on X11 that the program
// holding it answers before Qt waits for it; on Wayland WaylandClipboard
// where the compositor lets it watch every copy, else Xwayland's clipboard
// (X11ClipboardWatch), else Qt's, which says its limitation); needs a
// QGuiApplication.
std::unique_ptr<Clipboard> createClipboard();
// The desktop notifications on the session bus (DbusNotificationMonitor).
std::unique_ptr<NotificationWatch> createNotificationWatch();
// Turns the desktop's accessibility on (org.a11y.Status IsEnabled, never the
// screen reader's switch), so that the programs started after Vocalia join
// the accessibility bus; says in the log when the session bus refused.
void turnDesktopAccessibilityOn();
// The watches of the chat programs "Any chat program" reads: the
// accessibility bus (AtspiChatWatch) and HexChat's remote interface
// (HexChatWatch).
std::vector<std::unique_ptr<ChatWatch>> createChatWatches();
// Keys for the whole desktop (X11GlobalKeys); on Wayland through the
// desktop's session bus services (SessionGlobalKeys), which say when there
// are none; none without an X server otherwise.
std::unique_ptr<GlobalKeys> createGlobalKeys();
// The other programs' sound on the PulseAudio server (PulseDucking); what an
// earlier run left lowered is put back as it is made.
std::unique_ptr<SoundDucking> createSoundDucking();
// The guess at the language a message is written in (Cld2LanguageGuesser).
std::unique_ptr<LanguageGuesser> createLanguageGuesser();
VersionRecord currentVersionRecord();

} // namespace vocalia

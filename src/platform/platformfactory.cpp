#include "platform/platformfactory.h"

#include "base/logcategories.h"
#include "base/settingskeys.h"
#include "platform/accessibility/atspichatwatch.h"
#include "platform/accessibility/desktopaccessibility.h"
#include "platform/audio/pulseaudiosink.h"
#include "platform/audio/pulseducking.h"
#include "platform/dbus/dbusmessengercontacts.h"
#include "platform/dbus/dbusnotificationmonitor.h"
#include "platform/dbus/dbusprograminstance.h"
#include "platform/dbus/hexchatwatch.h"
#include "platform/dbus/kglobalaccelshortcuts.h"
#include "platform/dbus/portalshortcuts.h"
#include "platform/dbus/sessionglobalkeys.h"
#include "platform/displaycheck.h"
#include "platform/engines/espeakspeech.h"
#include "platform/engines/speechdispatcherspeech.h"
#include "platform/language/cld2languageguesser.h"
#include "platform/qtclipboard.h"
#include "platform/qteventpump.h"
#include "platform/storage/inisettingsstore.h"
#include "platform/storage/runtimelockinstance.h"
#include "platform/wayland/waylandclipboard.h"
#include "platform/x11/x11clipboardwatch.h"
#include "platform/x11/x11globalkeys.h"
#include "platform/x11/x11selectionprobe.h"
#include "platform/x11/x11windowsystem.h"

#include <QGuiApplication>

namespace vocalia {

namespace {

// The program's audio. When it cannot be opened, the program's message
// cannot tell why; the terminal gets the reason, once for each new one.
class ReportingPulseSink : public PulseAudioSink
{
public:
    bool open(int sampleRate) override
    {
        if (PulseAudioSink::open(sampleRate)) {
            m_lastError.clear();
            return true;
        }
        const QString why = errorString();
        if (why != m_lastError)
            qCWarning(logging::audio, "vocalia: speech cannot be played: %s", qUtf8Printable(why));
        m_lastError = why;
        return false;
    }

private:
    QString m_lastError;
};

} // namespace

QString displayProblem()
{
    return displayProblem(DisplayEnvironment::current(), DisplayProbes::real());
}

std::unique_ptr<ProgramInstance> createProgramInstance()
{
    auto lock = std::make_unique<RuntimeLockInstance>();
    // As for the notification watch: no address, no session bus (libdbus
    // would otherwise start a bus of its own for the display).
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return lock;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return lock;
    return std::make_unique<DbusProgramInstance>(bus, std::move(lock));
}

void offerRemoteCommands(ProgramInstance &instance, RemoteCommands &commands)
{
    if (auto *onBus = qobject_cast<DbusProgramInstance *>(&instance))
        onBus->offerCommands(commands);
}

std::unique_ptr<SettingsStore> createSettingsStore(QString *writeProblem)
{
    auto store = std::make_unique<IniSettingsStore>();
    // Asking is not a mere query: writeProblem() makes the settings folder if needed and tries a
    // new file in it. Without a pointer that step is skipped.
    if (writeProblem)
        *writeProblem = store->writeProblem();
    return store;
}

std::unique_ptr<SpeechControl> createSpeechControl(QObject *parent)
{
    return std::make_unique<EspeakSpeech>(std::make_shared<ReportingPulseSink>(), parent);
}

std::unique_ptr<SpeechControl> createChosenSpeechControl(const SettingsStore &settings,
                                                         QString *fallbackMessage, QObject *parent)
{
    // Any stored value but "1", or none, leads to espeak-ng. *fallbackMessage is written only when
    // the service was wanted and failed, so the caller should pass in an empty string to tell the
    // cases apart.
    if (readSetting(settings, keys::SpeechEngine) == u"1") {
        QString why;
        if (auto service = SpeechDispatcherSpeech::connect(&why, parent))
            return service;
        if (fallbackMessage)
            *fallbackMessage = QStringLiteral("The desktop speech service cannot be reached (%1). "
                                              "Vocalia speaks with espeak-ng (built in) this time.")
                                   .arg(why);
    }
    return createSpeechControl(parent);
}

std::unique_ptr<EventPump> createEventPump()
{
    return std::make_unique<QtEventPump>();
}

std::unique_ptr<WindowSystem> createWindowSystem(const ClientWindows &clients)
{
    auto windows = std::make_unique<X11WindowSystem>(clients);
    // On a Wayland session native programs have no X11 window (Xwayland's
    // windows are only those of X11 programs), and without an X server none
    // has one: those are found by their frames on the accessibility bus. On
    // an X11 session every program's windows are X11 windows.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !windows->connected())
        windows->findFramesToo();
    return windows;
}

std::unique_ptr<GlobalKeys> createGlobalKeys()
{
    // On Wayland, Xwayland's keys reach only its own windows: the desktop's
    // services are asked instead.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        std::vector<std::unique_ptr<ShortcutService>> services;
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            const QDBusConnection bus = QDBusConnection::sessionBus();
            if (bus.isConnected()) {
                services.push_back(std::make_unique<PortalShortcuts>(bus));
                services.push_back(std::make_unique<KGlobalAccelShortcuts>(bus));
            }
        }
        return std::make_unique<SessionGlobalKeys>(std::move(services));
    }
    auto x11 = std::make_unique<X11GlobalKeys>();
    if (x11->connected())
        return x11;
    return nullptr;
}

std::unique_ptr<SoundDucking> createSoundDucking()
{
    return std::make_unique<PulseDucking>(QByteArray(), PulseDucking::defaultNoteFile());
}

std::unique_ptr<LanguageGuesser> createLanguageGuesser()
{
    return std::make_unique<Cld2LanguageGuesser>();
}

std::unique_ptr<MessengerContacts> createMessengerContacts()
{
    return std::make_unique<DbusMessengerContacts>();
}

std::unique_ptr<NotificationWatch> createNotificationWatch()
{
    return std::make_unique<DbusNotificationMonitor>();
}

void turnDesktopAccessibilityOn()
{
    if (!enableDesktopAccessibility())
        qCWarning(logging::accessibility, "The desktop's accessibility could not be turned on: programs "
                                          "started from now on may not be readable.");
}

std::vector<std::unique_ptr<ChatWatch>> createChatWatches()
{
    std::vector<std::unique_ptr<ChatWatch>> watches;
    watches.push_back(std::make_unique<AtspiChatWatch>());
    watches.push_back(std::make_unique<HexChatWatch>());
    return watches;
}

std::unique_ptr<Clipboard> createClipboard()
{
    // On X11 the program holding the clipboard is first asked, briefly,
    // whether it answers at all.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto probe = std::make_shared<X11SelectionProbe>();
        if (probe->connected())
            return std::make_unique<QtClipboard>([probe] { return probe->ownerAnswers(); });
    }
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return std::make_unique<QtClipboard>();
    // On Wayland Qt's clipboard sees only what is copied while the program
    // has the focus; the compositor's data-control protocol shows every copy.
    QString whyNot;
    if (auto watched = WaylandClipboard::connect(QByteArray(), &whyNot))
        return watched;
    // GNOME passes every copy to Xwayland's clipboard, where it can be watched.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        if (auto xwayland = X11ClipboardWatch::connect())
            return xwayland;
    }
    auto focused = std::make_unique<QtClipboard>();
    focused->setLimitation(
        QStringLiteral("This desktop does not let Vocalia watch the clipboard in the background (%1, and "
                       "there is no Xwayland): text is read only when it is copied while Vocalia's window "
                       "has the focus.")
            .arg(whyNot));
    qCWarning(logging::clipboard, "%s", qPrintable(focused->limitation()));
    return focused;
}

} // namespace vocalia

#include "platform/platformfactory.h"

#include "platform/espeakspeech.h"
#include "platform/inisettingsstore.h"
#include "platform/nomessengercontacts.h"
#include "platform/nowindowsystem.h"
#include "platform/pulseaudiosink.h"
#include "platform/qtclipboard.h"
#include "platform/qteventpump.h"

namespace vocalia {

std::unique_ptr<SettingsStore> CreateSettingsStore()
{
    return std::make_unique<IniSettingsStore>();
}

std::unique_ptr<SpeechControl> CreateSpeechControl(QObject *parent)
{
    return std::make_unique<EspeakSpeech>(std::make_shared<PulseAudioSink>(), parent);
}

std::unique_ptr<EventPump> CreateEventPump()
{
    return std::make_unique<QtEventPump>();
}

std::unique_ptr<WindowSystem> CreateWindowSystem()
{
    return std::make_unique<NoWindowSystem>();
}

std::unique_ptr<MessengerContacts> CreateMessengerContacts()
{
    return std::make_unique<NoMessengerContacts>();
}

std::unique_ptr<Clipboard> CreateClipboard()
{
    return std::make_unique<QtClipboard>();
}

} // namespace vocalia

#include "platform/platformfactory.h"

#include "platform/espeakspeech.h"
#include "platform/inisettingsstore.h"
#include "platform/pulseaudiosink.h"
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

} // namespace vocalia

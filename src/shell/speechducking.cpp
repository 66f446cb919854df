#include "shell/speechducking.h"

#include "base/settingskeys.h"
#include "base/soundducking.h"
#include "base/speechcontrol.h"

namespace vocalia {

SpeechDucking::SpeechDucking(SpeechControl &speech, const SettingsStore &settings, QObject *parent)
    : QObject(parent), m_speech(speech), m_settings(settings)
{
    connect(&m_speech, &SpeechControl::stateChanged, this, &SpeechDucking::follow);
}

void SpeechDucking::setDucking(SoundDucking *ducking)
{
    restore();
    m_ducking = ducking;
}

void SpeechDucking::follow()
{
    if (!m_ducking)
        return;
    if (m_speech.speakingState() != SpeechControl::Speaking) {
        restore();
        return;
    }
    if (m_lowered)
        return;
    const int percent = settingToInt(readSetting(m_settings, keys::Duck)).value_or(0);
    if (percent <= 0 || percent >= 100)
        return;
    m_ducking->lower(percent);
    m_lowered = true;
}

void SpeechDucking::restore()
{
    if (!m_lowered || !m_ducking)
        return;
    m_lowered = false;
    m_ducking->restore();
}

} // namespace vocalia

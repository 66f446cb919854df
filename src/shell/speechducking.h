#pragma once

#include <QObject>

namespace vocalia {

class SettingsStore;
class SoundDucking;
class SpeechControl;

// Lowers the other programs' sound while the engine speaks, to the "Duck"
// percentage of the settings (read each time, so a change holds at once),
// and puts it back when speech ends, fails or is stopped, and on close.
class SpeechDucking : public QObject
{
    Q_OBJECT
public:
    SpeechDucking(SpeechControl &speech, const SettingsStore &settings, QObject *parent = nullptr);

    // None: nothing is lowered.
    void setDucking(SoundDucking *ducking);
    // The program closes: what was lowered goes back.
    void restore();

private:
    void follow();

    SpeechControl &m_speech;
    const SettingsStore &m_settings;
    SoundDucking *m_ducking = nullptr;
    bool m_lowered = false;
};

} // namespace vocalia

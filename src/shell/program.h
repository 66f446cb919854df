#pragma once

#include "buddies/listcontrol.h"
#include "buddies/slidermodel.h"
#include "dictionaries/dictionarymenumodel.h"
#include "dictionaries/dictionaryselection.h"
#include "shell/options.h"
#include "shell/runstate.h"
#include "speech/speakroutine.h"

#include <QObject>
#include <QTimer>

namespace vocalia {

class EventPump;
class SettingsStore;
class SpeakOutView;
class SpeechControl;
class UserPrompts;

// The state and rules behind the main window: the run state, the option
// mirrors, the lists, the sliders, the timers and the speak routine. The
// main window shows it and forwards the user's commands to it.
class Program : public QObject
{
    Q_OBJECT
public:
    // dictionaryFolder: where the dictionaries live; empty for the usual folder.
    Program(SettingsStore &settings, SpeechControl &speech, EventPump &pump, UserPrompts &prompts,
            SpeakOutView &view, const QString &dictionaryFolder = QString(), QObject *parent = nullptr);

    SettingsStore &settings() { return m_settings; }
    SpeechControl &speech() { return m_speech; }
    EventPump &pump() { return m_pump; }
    UserPrompts &prompts() { return m_prompts; }
    SpeakRoutine &speaker() { return m_speaker; }

    // Brings everything into the state the stored settings ask for.
    void GetSettings();
    // The voice list, the half-span speed and pitch, the sliders and the
    // greeting; false when the engine failed on the way.
    bool SetUpVoices();
    // The user picked a voice in the voice list.
    void lstVoice_Click();
    // Stop: ends waits and loops and silences the engine.
    void menuVStop();
    // First step of closing the main window.
    void BeginClose();
    // Stops the timers once closing has let pending waits end.
    void StopTimers();

    RunState state;
    Options options;
    ListControl lstBuddies;
    ListControl lstVoice;
    ListControl lstSpeak;
    ListControl lstTemp;
    ListControl lstAcro;
    ListControl lstTrans;
    SliderModel sspeed;
    SliderModel spitch;
    QTimer tMsg;
    // The "Translate" drop-down and the dictionaries in use.
    dictionaries::DictionaryMenuModel translateMenu;
    dictionaries::DictionarySelection dictionaries;

Q_SIGNALS:
    // The stored settings ask for a minimised start.
    void startMinimizedRequested();

private:
    void applyHalfSpans();
    void showSliders();

    SettingsStore &m_settings;
    SpeechControl &m_speech;
    EventPump &m_pump;
    UserPrompts &m_prompts;
    SpeakOutView &m_view;
    SpeakRoutine m_speaker;
};

} // namespace vocalia

#pragma once

#include "base/desktop.h"
#include "base/options.h"
#include "base/runstate.h"
#include "buddies/buddyprofiles.h"
#include "buddies/buddyvoices.h"
#include "buddies/currentsource.h"
#include "buddies/picklistmodel.h"
#include "buddies/slidermodel.h"
#include "buddies/sourceswitch.h"
#include "dictionaries/dictionarymenumodel.h"
#include "dictionaries/dictionaryselection.h"
#include "extras/qthttpclient.h"
#include "extras/timeandtemperature.h"
#include "extras/typenspeak.h"
#include "monitor/windowreader.h"
#include "speech/speakroutine.h"
#include "text/dictionarystore.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

namespace vocalia {

class EventPump;
class ExternalOpener;
class Registry;
class SettingsStore;
class SpeakOutView;
class SpeechControl;
class UserPrompts;

// The state and rules behind the main window: the run state, the option
// mirrors, the lists, the sliders, the timers, the speak routine, the buddy
// voices, the current source and the reader that watches it. The main
// window shows it and forwards the user's commands to it.
class Program : public QObject
{
    Q_OBJECT
public:
    // dictionaryFolder: where the dictionaries live; empty for the usual folder.
    Program(SettingsStore &settings, SpeechControl &speech, EventPump &pump, UserPrompts &prompts,
            SpeakOutView &view, Desktop desktop, const QString &dictionaryFolder = QString(),
            QObject *parent = nullptr);

    SettingsStore &settings() { return m_settings; }
    SpeechControl &speech() { return m_speech; }
    EventPump &pump() { return m_pump; }
    UserPrompts &prompts() { return m_prompts; }
    SpeakRoutine &speaker() { return m_speaker; }
    BuddyVoices &voices() { return m_voices; }

    // The speech engine check runs against this registry at start, opening
    // the download page through opener; without them it is skipped.
    void SetEngineCheck(Registry *registry, ExternalOpener *opener)
    {
        m_registry = registry;
        m_opener = opener;
    }
    // Brings everything into the state the stored settings ask for.
    void GetSettings();
    // The voice list, the half-span speed and pitch, the sliders and the
    // greeting; false when the engine failed on the way.
    bool SetUpVoices();
    // The user picked a voice in the voice list.
    void lstVoice_Click();
    // Stop: ends waits and loops and silences the engine.
    void menuVStop();

    // tMsg's tick: one reader pass over the current source, if any.
    void PollSource();
    // The poll timer runs from the main window's loading until closing, at
    // the interval in force; an interval of 0 or less keeps it still.
    void StartPolling();
    void SetPollInterval(int ms);
    void ReadSource(const QString &kind) { m_reader.readSource(kind); }
    // The source now read; "IM Program" until one is chosen.
    const QString &Source() const { return source.Caption(); }
    void SwitchSource(const QString &name, int position) { m_sources.switchSource(name, position); }
    // A "Choose Program" entry (or the source button's drop-down entry).
    void ChooseSourceMenu(const QString &name) { m_sources.chooseSourceMenu(name); }
    void FillBuddyList(const QString &tag) { m_sources.fillBuddyList(tag); }

    bool ApplySenderVoice(const QString &sender) { return m_voices.applySenderVoice(sender); }
    void ShowBuddyProfile() { m_voices.showBuddyProfile(); }
    void lstBuddies_Click() { m_voices.showPickedBuddy(); }
    void menuSave_Click() { m_voices.saveBuddyVoice(); }
    void menuMute_Click() { m_voices.toggleMute(); }
    void menuTest_Click() { m_voices.testVoice(); }

    // First step of closing the main window.
    void BeginClose();
    // Stops the timers once closing has let pending waits end.
    void StopTimers();

    RunState state;
    Options options;
    PickListModel lstBuddies;
    PickListModel lstVoice;
    QStringList lstSpeak;
    QStringList lstTemp;
    text::DictionaryStore lstAcro;
    text::DictionaryStore lstTrans;
    SliderModel sspeed;
    SliderModel spitch;
    QTimer tMsg;
    // The "Translate" drop-down and the dictionaries in use.
    dictionaries::DictionaryMenuModel translateMenu;
    dictionaries::DictionarySelection dictionaries;
    // Record n belongs to row n of lstBuddies.
    BuddyProfiles buddyProfiles;
    CurrentSource source;

Q_SIGNALS:
    // The stored settings ask for a minimised start.
    void startMinimizedRequested();

private:
    void applyHalfSpans();
    void applyPollTimer();
    void showSliders();

    SettingsStore &m_settings;
    SpeechControl &m_speech;
    EventPump &m_pump;
    UserPrompts &m_prompts;
    SpeakOutView &m_view;
    SpeakRoutine m_speaker;
    BuddyVoices m_voices;
    SourceSwitch m_sources;
    monitor::WindowReader m_reader;
    Registry *m_registry = nullptr;
    ExternalOpener *m_opener = nullptr;
    bool m_pollingWanted = false;

public:
    // The weather page's HTTP client, the time and temperature report and
    // type-n-speak.
    extras::QtHttpClient http;
    extras::TimeAndTemperature timeTemp;
    extras::TypeNSpeak typeNSpeak;
};

} // namespace vocalia

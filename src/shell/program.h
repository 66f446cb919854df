#pragma once

#include "base/desktop.h"
#include "base/globalkeys.h"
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
#include "monitor/languagevoices.h"
#include "monitor/messagepipeline.h"
#include "monitor/spokenmessages.h"
#include "monitor/windowreader.h"
#include "shell/speechducking.h"
#include "speech/speechqueue.h"
#include "text/dictionarystore.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace vocalia {

class EventPump;
class ExternalOpener;
class LanguageGuesser;
class ChatWatch;
class NotificationWatch;
class Registry;
class SettingsStore;
class SpeakOutView;
class SpeechControl;
class UserPrompts;

// The state and rules behind the main window: the run state, the option
// mirrors, the lists, the sliders, the timers, the speech queue, the buddy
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
    // Everything the program says goes through the queue, the readers'
    // messages too.
    SpeechQueue &speechQueue() { return m_queue; }
    BuddyVoices &voices() { return m_voices; }
    RunState &state() { return m_state; }
    const RunState &state() const { return m_state; }
    Options &options() { return m_options; }
    SliderModel &speedSlider() { return m_speedSlider; }
    SliderModel &pitchSlider() { return m_pitchSlider; }
    const QTimer &pollTimer() const { return m_pollTimer; }
    // The "Translate" drop-down and the dictionaries in use.
    dictionaries::DictionaryMenuModel &translateMenu() { return m_translateMenu; }
    dictionaries::DictionarySelection &dictionarySelection() { return m_dictionaries; }
    // The senders' records, by source and sender.
    BuddyProfiles &buddyProfiles() { return m_buddyProfiles; }
    CurrentSource &currentSource() { return m_source; }
    // The weather page's HTTP client, the time and temperature report and
    // type-n-speak.
    extras::QtHttpClient &httpClient() { return m_http; }
    extras::TimeAndTemperature &timeAndTemperature() { return m_timeTemp; }
    extras::TypeNSpeak &typeNSpeak() { return m_typeNSpeak; }
    // What becomes of the messages spoken: the sender announcements and
    // the history.
    monitor::SpokenMessages &messages() { return m_messages; }
    monitor::WindowReader &reader() { return m_reader; }
    // Where every reader's messages go on their way to be spoken.
    monitor::MessagePipeline &pipeline() { return m_pipeline; }

    // The speech engine check runs against this registry at start, opening
    // the download page through opener; without them it is skipped.
    void setEngineCheck(Registry *registry, ExternalOpener *opener)
    {
        m_registry = registry;
        m_opener = opener;
    }
    // Where the desktop notifications come from; without one that source
    // reads nothing.
    void setNotificationWatch(NotificationWatch *watch);
    // A watch of the chat programs "Any chat program" reads (the program
    // does not own it); without any, that source hears only their
    // notifications.
    void addChatWatch(ChatWatch *watch);
    // "Any chat program": where the current buddy was last heard; nothing
    // for another source or a buddy not heard.
    std::optional<monitor::ChatPlace> currentBuddyPlace() const;
    // Leaves the current buddy's conversation (or the whole program it is
    // in) out of "Any chat program", for good (stored as "ChatLeftOut").
    void leaveOutCurrentConversation(bool wholeProgram);
    // Where the keys for the whole desktop are taken; none: they are not.
    // The stored keys are taken when the settings are loaded; a key the
    // desktop refuses later is said in a message, and stays stored.
    void setGlobalKeys(GlobalKeys *keys);
    bool globalKeysAvailable() const { return m_globalKeys && m_globalKeys->unavailable().isEmpty(); }
    // Why the desktop offers no keys for the whole desktop and what to do
    // instead; empty when it offers them or there is no desktop to ask.
    QString globalKeysUnavailable() const { return m_globalKeys ? m_globalKeys->unavailable() : QString(); }
    // Why the clipboard is read only while the program has the focus; empty
    // when every copy is read.
    QString clipboardLimitation() const;
    // Where the other programs' sound is lowered while speaking; none: it
    // is left alone.
    void setSoundDucking(SoundDucking *ducking) { m_ducking.setDucking(ducking); }
    // What tells the language of a message, for the "Speak each message in
    // its language" rule; none: every message is spoken in its sender's voice.
    void setLanguageGuesser(const LanguageGuesser *guesser);
    // Takes key for command and stores it once taken (an empty key gives
    // the command's key up); answers why it could not be taken, and then
    // stores nothing.
    std::optional<QString> chooseGlobalKey(GlobalCommand command, const QString &key);
    // Pause reading: no source is read (what is being said stops) until it
    // is pressed again; both are said aloud.
    void togglePauseReading();
    bool readingPaused() const { return m_state.readingPaused; }
    // Brings everything into the state the stored settings ask for. The
    // greeting is said on the way; the source is chosen once it has been
    // (a close while it is said ends the loading there).
    void loadSettings();
    // Writes the "Show Text Window" mark back, once loadSettings has read it.
    void saveTextWindowMark();
    // The voice list, the half-span speed and pitch and the sliders; false
    // when the engine failed on the way.
    bool setUpVoices();
    // The user picked a voice in the voice list.
    void chooseVoice();
    // Stop: ends waits and loops, drops what waits to be said and silences
    // the engine.
    void stopSpeaking();
    // Skip: ends the message being spoken; the next goes on.
    void skipMessage();
    // Repeat Last Text Spoken.
    void repeatLastText() { m_queue.repeat(); }
    // Previous message, Next message: speak the message before or after the
    // one last heard from the history (or say there is none).
    void previousMessage();
    void nextMessage();
    // Speaks the history's message i again, which becomes the place.
    void speakHistoryMessage(qsizetype i);

    // One reader pass over the current source, if any, reading it in full.
    void pollSource();
    // The poll timer's tick: a light pass (see monitor::Pass) while the
    // source's program announces what it adds, else as pollSource.
    void pollTick();
    // The current source announced a change: a pass follows at once, one
    // for a whole burst.
    void passSoon();
    // How long a pass waits for the rest of a burst of announcements.
    static constexpr int BurstMs = 5;
    // The poll timer runs from the main window's loading until closing, at
    // the interval in force; an interval of 0 or less keeps it still.
    void startPolling();
    void stopPolling();
    void setPollInterval(int ms);
    void readSource(const QString &kind) { m_reader.readSource(kind); }
    // The source now read; "IM Program" until one is chosen.
    const QString &sourceName() const { return m_source.caption(); }
    void switchSource(const QString &name, int position) { m_sources.switchSource(name, position); }
    // A "Choose Program" entry (or the source button's drop-down entry).
    void chooseSource(const QString &name) { m_sources.chooseSourceMenu(name); }
    void fillBuddyList(const QString &tag) { m_sources.fillBuddyList(tag); }

    bool applySenderVoice(const QString &sender) { return m_voices.applySenderVoice(sender); }
    void showBuddyProfile() { m_voices.showBuddyProfile(); }
    void chooseBuddy() { m_voices.showPickedBuddy(); }
    void saveBuddyVoice() { m_voices.saveBuddyVoice(); }
    void toggleMute() { m_voices.toggleMute(); }
    void testVoice() { m_voices.testVoice(); }

    // A pick in the "Translate" menu (entries from 0): the dictionary is used
    // from now on, and messages already heard are spoken again through it.
    void chooseDictionary(int entry);
    // "Edit Translations": runEditor edits the dictionaries in the folder it
    // is given; then the acronyms and the "Translate" menu are loaded again,
    // so the edits are heard at once.
    void editTranslations(const std::function<void(const QString &folder)> &runEditor);

    // First step of closing the main window.
    void beginClose();
    // Stops the timers once closing has let pending waits end.
    void stopTimers();

    // The senders of the current source and the engine's voices, as the
    // main window's two lists show them.
    PickListModel buddyList;
    PickListModel voiceList;
    // The pieces a reader pass has cut from a conversation, waiting to be
    // spoken; no window shows them.
    QStringList piecesToSpeak;
    // The sentences of the last time and temperature report.
    QStringList reportSentences;
    // The chat acronyms and the dictionary picked in "Translate".
    text::DictionaryStore acronyms;
    text::DictionaryStore translations;

Q_SIGNALS:
    // The stored settings ask for a minimised start.
    void startMinimizedRequested();
    // Pause reading was pressed.
    void readingPausedChanged(bool paused);
    // The settings loading has come to its end, the greeting said (or the
    // engine found wanting); not when a close ended it.
    void loadingEnded();

private:
    void applyHalfSpans();
    // What loading does after the greeting: the source, the acronyms and
    // the keys for the whole desktop.
    void loadSource();
    // The row of the sender whose message is being spoken becomes the buddy
    // list's current one.
    void showSpeaker(const Utterance &utterance);
    void applyPollTimer();
    void readCurrentSource(monitor::Pass pass);
    // Announcements of the source's changes start passes; the poll stays
    // for those that announce nothing.
    void watchSourceChanges(const QString &caption);
    void showSliders();
    // Takes the stored keys for the whole desktop; one that cannot be taken
    // is said in a message.
    void applyGlobalKeys();
    void runGlobalCommand(GlobalCommand command);
    void sayAgain(const QString &text);

    RunState m_state;
    Options m_options;
    SliderModel m_speedSlider;
    SliderModel m_pitchSlider;
    QTimer m_pollTimer;
    QTimer m_burstTimer;
    bool m_sourceAnnounces = false;
    WindowSystem &m_windows;
    Clipboard &m_clipboard;
    dictionaries::DictionaryMenuModel m_translateMenu;
    dictionaries::DictionarySelection m_dictionaries;
    BuddyProfiles m_buddyProfiles;
    CurrentSource m_source;
    SettingsStore &m_settings;
    SpeechControl &m_speech;
    EventPump &m_pump;
    UserPrompts &m_prompts;
    SpeakOutView &m_view;
    SpeechQueue m_queue;
    SpeechDucking m_ducking;
    BuddyVoices m_voices;
    SourceSwitch m_sources;
    monitor::SpokenMessages m_messages;
    monitor::MessagePipeline m_pipeline;
    monitor::WindowReader m_reader;
    Registry *m_registry = nullptr;
    ExternalOpener *m_opener = nullptr;
    GlobalKeys *m_globalKeys = nullptr;
    bool m_pollingWanted = false;
    bool m_textWindowMarkLoaded = false;
    extras::QtHttpClient m_http;
    extras::TimeAndTemperature m_timeTemp;
    extras::TypeNSpeak m_typeNSpeak;
    std::optional<monitor::LanguageVoices> m_languages;
};

} // namespace vocalia

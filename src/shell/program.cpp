#include "shell/program.h"

#include "base/chatwatch.h"
#include "base/clipboard.h"
#include "base/eventpump.h"
#include "base/makersite.h"
#include "base/notificationwatch.h"
#include "base/settingskeys.h"
#include "base/settingsstore.h"
#include "base/speechcontrol.h"
#include "base/transcript.h"
#include "base/userprompts.h"
#include "base/windowsystem.h"
#include "buddies/enginecheck.h"
#include "dictionaries/dictionaryfolder.h"
#include "sources/sourcelist.h"
#include "speech/speakoutview.h"

#include <utility>

namespace vocalia {

Program::Program(SettingsStore &settings, SpeechControl &speech, EventPump &pump, UserPrompts &prompts,
                 SpeakOutView &view, Desktop desktop, const QString &dictionaryFolder, QObject *parent)
    : QObject(parent), m_windows(desktop.windows), m_clipboard(desktop.clipboard),
      m_dictionaries(dictionaryFolder.isEmpty() ? dictionaries::dictionaryFolder() : dictionaryFolder,
                     settings, m_translateMenu, translations, acronyms),
      m_settings(settings), m_speech(speech), m_pump(pump), m_prompts(prompts), m_view(view),
      m_queue(m_state, speech, prompts, view), m_ducking(speech, settings),
      m_voices(m_buddyProfiles, m_source, buddyList, voiceList, m_speedSlider, m_pitchSlider, speech,
               settings, prompts, m_queue),
      m_sources(m_source, m_buddyProfiles, m_voices, buddyList, voiceList, desktop.windows, desktop.contacts,
                desktop.clipboard, settings, prompts, m_state,
                [this](int position) { m_dictionaries.chooseDictionary(position); }),
      m_messages(m_options, m_source, m_voices),
      m_pipeline(m_state, m_options, pump, m_voices, {acronyms, translations}, m_messages, m_queue),
      m_reader(m_state, m_options, desktop.windows, desktop.clipboard, pump, piecesToSpeak, m_buddyProfiles,
               m_voices, m_pipeline),
      m_timeTemp(m_state, settings, prompts, m_queue, reportSentences, m_http),
      m_typeNSpeak(m_state, m_options, prompts, m_queue, {acronyms, translations})
{
    m_pollTimer.setInterval(500);
    connect(&m_pollTimer, &QTimer::timeout, this, &Program::pollTick);
    m_burstTimer.setSingleShot(true);
    m_burstTimer.setInterval(BurstMs);
    connect(&m_burstTimer, &QTimer::timeout, this, &Program::pollSource);
    connect(&m_source, &CurrentSource::captionChanged, this, &Program::watchSourceChanges);
    connect(&voiceList, &PickListModel::picked, this, &Program::chooseVoice);
    connect(&m_queue, &SpeechQueue::utteranceStarted, this, &Program::showSpeaker);
    // Notifications and chat programs are watched only while they are
    // the source (the chat programs' notifications with them).
    connect(&m_source, &CurrentSource::captionChanged, this, [this](const QString &caption) {
        const SourceDescriptor *source = sourceDescriptor(caption);
        if (!source || source->reading != Reading::ChatPrograms)
            m_reader.stopChatPrograms();
        if (!source ||
            (source->reading != Reading::Notifications && source->reading != Reading::ChatPrograms))
            m_reader.stopNotifications();
    });
    connect(&m_speedSlider, &SliderModel::userMoved, this,
            [this] { m_speech.setSpeechSpeed(m_speedSlider.value()); });
    connect(&m_pitchSlider, &SliderModel::userMoved, this,
            [this] { m_speech.setSpeechPitch(m_pitchSlider.value()); });
}

void Program::setNotificationWatch(NotificationWatch *watch)
{
    m_reader.setNotificationWatch(watch);
    if (watch)
        watch->setArrivalHandler([this] { pollSource(); });
}

void Program::addChatWatch(ChatWatch *watch)
{
    if (!watch)
        return;
    m_reader.addChatWatch(watch);
    watch->setArrivalHandler([this] { pollSource(); });
}

std::optional<monitor::ChatPlace> Program::currentBuddyPlace() const
{
    const SourceDescriptor *source = sourceDescriptor(m_source.caption());
    if (!source || source->reading != Reading::ChatPrograms || buddyList.currentIndex() < 0)
        return std::nullopt;
    return m_reader.chatPrograms().placeOf(buddyList.currentText());
}

void Program::leaveOutCurrentConversation(bool wholeProgram)
{
    const std::optional<monitor::ChatPlace> place = currentBuddyPlace();
    if (!place)
        return;
    const QString entry = monitor::ChatProgramReader::leftOutEntry(
        place->program, wholeProgram ? QString() : place->conversation);
    if (!m_options.chatLeftOut.contains(entry, Qt::CaseInsensitive))
        m_options.chatLeftOut.append(entry);
    writeSetting(m_settings, keys::ChatLeftOut, m_options.chatLeftOut.join(u'\n'));
    Transcript::instance().note(
        wholeProgram
            ? QStringLiteral("%1 is no longer read.").arg(place->program)
            : QStringLiteral("%1 in %2 is no longer read.").arg(place->conversation, place->program));
}

void Program::setLanguageGuesser(const LanguageGuesser *guesser)
{
    m_pipeline.setLanguageVoices(nullptr);
    m_languages.reset();
    if (!guesser)
        return;
    // The voice list's choice is the user's own voice: speaking in
    // another language changes the engine's voice, never the list.
    m_languages.emplace(*guesser, m_speech, [this] { return voiceList.currentIndex() + 1; });
    m_pipeline.setLanguageVoices(&*m_languages);
}

void Program::loadSettings()
{
    if (m_registry && m_opener)
        EngineCheck(*m_registry, m_prompts, *m_opener, m_state, makerSite()).rearrangeRegistry();
    extras::applyProxySettings(m_http, m_options.currentProxyHost, m_options.currentProxyPort);
    m_view.setTextWindowWanted(readSetting(m_settings, keys::TextWindowShown) == QLatin1String("1"));
    m_textWindowMarkLoaded = true;
    m_options.loadMirrors(m_settings);
    setPollInterval(m_options.pollInterval);
    if (m_options.startMinimized)
        Q_EMIT startMinimizedRequested();
    m_dictionaries.buildDictionaryMenu();

    if (m_state.speechUnavailable) {
        loadSource();
        return;
    }
    // From here on a failure ends the settings loading.
    if (!setUpVoices()) {
        m_prompts.showMessage(QStringLiteral("Cannot access speech engine or no audio device available."),
                              UserPrompts::Icon::Critical);
        m_state.speechUnavailable = true;
        Q_EMIT loadingEnded();
        return;
    }
    // Start-up waits for the greeting, as the user hears it: the source is
    // read only after it, and a close while it is said ends the start-up.
    m_queue.enqueue(plainUtterance(QStringLiteral("Welcome to Vocalia")), [this](bool) {
        if (!m_state.mainClosing)
            loadSource();
    });
}

void Program::loadSource()
{
    switchSource(readSetting(m_settings, keys::ChosenSource), 0);
    m_dictionaries.loadAcronyms();
    applyGlobalKeys();
    Q_EMIT loadingEnded();
}

namespace {
const SettingKey &globalKeySetting(GlobalCommand command)
{
    static constexpr SettingKey settings[GlobalCommandCount] = {keys::GlobalKeyStop, keys::GlobalKeyRepeat,
                                                                keys::GlobalKeyPause};
    return settings[static_cast<int>(command)];
}
} // namespace

void Program::setGlobalKeys(GlobalKeys *keys)
{
    m_globalKeys = keys;
    if (!keys)
        return;
    keys->setHandler([this](GlobalCommand command) { runGlobalCommand(command); });
    // The key stays stored: the desktop may let it be taken another time.
    keys->setRefusalHandler([this](GlobalCommand, const QString &why) {
        if (!m_state.mainClosing)
            m_prompts.showMessage(why, UserPrompts::Icon::Exclamation);
    });
}

QString Program::clipboardLimitation() const
{
    return m_clipboard.limitation();
}

void Program::applyGlobalKeys()
{
    if (!m_globalKeys)
        return;
    for (int i = 0; i < GlobalCommandCount; ++i) {
        const auto command = static_cast<GlobalCommand>(i);
        const QString key = readSetting(m_settings, globalKeySetting(command)).trimmed();
        if (key.isEmpty())
            continue;
        if (const std::optional<QString> error = m_globalKeys->grab(command, key))
            m_prompts.showMessage(*error, UserPrompts::Icon::Exclamation);
    }
}

std::optional<QString> Program::chooseGlobalKey(GlobalCommand command, const QString &key)
{
    if (!m_globalKeys)
        return QStringLiteral("Keys for the whole desktop cannot be taken on this desktop.");
    if (const QString why = m_globalKeys->unavailable(); !why.isEmpty())
        return why;
    const QString wanted = key.trimmed();
    if (std::optional<QString> error = m_globalKeys->grab(command, wanted))
        return error;
    writeSetting(m_settings, globalKeySetting(command), wanted);
    return std::nullopt;
}

void Program::runGlobalCommand(GlobalCommand command)
{
    switch (command) {
    case GlobalCommand::Stop:
        stopSpeaking();
        break;
    case GlobalCommand::Repeat:
        m_queue.repeat();
        break;
    case GlobalCommand::PauseReading:
        togglePauseReading();
        break;
    }
}

void Program::togglePauseReading()
{
    const bool paused = !m_state.readingPaused;
    m_state.readingPaused = paused;
    if (paused)
        m_queue.stop();
    m_queue.enqueue(
        plainUtterance(paused ? QStringLiteral("Reading paused.") : QStringLiteral("Reading resumed.")));
    // Reading rests after it as after a Stop; saying it cleared the request.
    if (paused)
        m_state.stopRequested = true;
    Q_EMIT readingPausedChanged(paused);
}

void Program::saveTextWindowMark()
{
    if (m_textWindowMarkLoaded) {
        writeSetting(m_settings, keys::TextWindowShown,
                     m_view.textWindowWanted() ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void Program::chooseDictionary(int entry)
{
    m_buddyProfiles.clearLastTexts();
    m_dictionaries.chooseDictionary(entry + 1);
}

void Program::editTranslations(const std::function<void(const QString &folder)> &runEditor)
{
    runEditor(m_dictionaries.folder());
    m_dictionaries.loadAcronyms();
    m_dictionaries.buildDictionaryMenu();
}

void Program::applyHalfSpans()
{
    m_speech.setSpeechSpeed(halfSpan(m_speech.speedMinimum(), m_speech.speedMaximum()));
    m_speech.setSpeechPitch(halfSpan(m_speech.pitchMinimum(), m_speech.pitchMaximum()));
}

bool Program::setUpVoices()
{
    if (!m_speech.selectVoice(m_speech.findBestVoice(QStringLiteral("0"))))
        return false;
    const int count = m_speech.voiceCount();
    if (count <= 0)
        return false;
    for (int i = 1; i <= count; ++i)
        voiceList.append(m_speech.voiceNameAt(i));
    voiceList.setCurrentIndex(m_speech.currentVoice() - 1);
    applyHalfSpans();
    m_speedSlider.setMin(m_speech.speedMinimum());
    m_speedSlider.setMax(m_speech.speedMaximum());
    m_speedSlider.setValue(m_speech.speechSpeed());
    m_pitchSlider.setMin(m_speech.pitchMinimum());
    m_pitchSlider.setMax(m_speech.pitchMaximum());
    m_pitchSlider.setValue(m_speech.speechPitch());
    return true;
}

void Program::chooseVoice()
{
    const int row = voiceList.currentIndex();
    if (row < 0)
        return;
    m_speech.setCurrentVoice(row + 1);
    applyHalfSpans();
    showSliders();
}

void Program::showSliders()
{
    m_speedSlider.setMax(m_speech.speedMaximum());
    m_speedSlider.setMin(m_speech.speedMinimum());
    m_speedSlider.setValue(m_speech.speechSpeed());
    m_pitchSlider.setMax(m_speech.pitchMaximum());
    m_pitchSlider.setMin(m_speech.pitchMinimum());
    m_pitchSlider.setValue(m_speech.speechPitch());
}

void Program::showSpeaker(const Utterance &utterance)
{
    // One queued before a switch of source is not in this source's list.
    if (utterance.source.isEmpty() || utterance.source != m_source.caption())
        return;
    // Text of no sender (the clipboard's) is said in its source's own row.
    m_voices.showSpeaker(utterance.sender.isEmpty() ? utterance.source : utterance.sender);
}

void Program::stopSpeaking()
{
    m_state.stopRequested = true;
    m_queue.stop();
    m_ducking.restore();
}

void Program::skipMessage()
{
    m_queue.skip();
}

void Program::sayAgain(const QString &text)
{
    // Said with the busy pointer, as the user asked for it and waits to hear it.
    m_queue.enqueue(plainUtterance(text), [](bool) {});
}

void Program::previousMessage()
{
    const monitor::HeardMessage *message = m_messages.history().previous();
    sayAgain(message ? message->text : QStringLiteral("No earlier message."));
}

void Program::nextMessage()
{
    const monitor::HeardMessage *message = m_messages.history().next();
    sayAgain(message ? message->text : QStringLiteral("No later message."));
}

void Program::speakHistoryMessage(qsizetype i)
{
    monitor::MessageHistory &history = m_messages.history();
    if (i < 0 || i >= history.size())
        return;
    history.setPlace(i);
    sayAgain(history.at(i).text);
}

void Program::pollSource()
{
    readCurrentSource(monitor::Pass::Full);
}

void Program::pollTick()
{
    readCurrentSource(monitor::Pass::Light);
}

void Program::readCurrentSource(monitor::Pass pass)
{
    if (m_state.readingPaused)
        return;
    const QString kind = monitor::readerKindFor(m_source.caption());
    if (kind.isEmpty())
        return;
    m_reader.readSource(kind, pass);
}

void Program::passSoon()
{
    if (m_pollingWanted && !m_burstTimer.isActive())
        m_burstTimer.start();
}

void Program::watchSourceChanges(const QString &caption)
{
    const SourceDescriptor *source = sourceDescriptor(caption);
    const auto readsBy = [source](Reading reading) { return source && source->reading == reading; };
    const bool windows = readsBy(Reading::ConversationWindows) || readsBy(Reading::ConversationViews);
    const bool clipboard = readsBy(Reading::ClipBoard);
    // Each watch is set, or ended when the source is not its kind.
    const std::function<void()> announced = [this] { passSoon(); };
    const bool windowsAnnounce = m_windows.watchChanges(windows ? source->readerKind.toString() : QString(),
                                                        windows ? announced : nullptr);
    const bool clipboardAnnounces = m_clipboard.watchChanges(clipboard ? announced : nullptr) && clipboard;
    // What the source shows now is taken in at once, so that the first
    // announcement already finds something to compare with.
    m_sourceAnnounces = windowsAnnounce || clipboardAnnounces;
    if (m_sourceAnnounces)
        passSoon();
}

void Program::startPolling()
{
    m_pollingWanted = true;
    applyPollTimer();
    if (m_sourceAnnounces)
        passSoon();
}

void Program::stopPolling()
{
    m_pollingWanted = false;
    applyPollTimer();
}

void Program::setPollInterval(int ms)
{
    m_pollTimer.setInterval(ms);
    applyPollTimer();
}

// A timer of interval 0 would fire on every pass of the event loop.
void Program::applyPollTimer()
{
    if (m_pollingWanted && m_pollTimer.interval() > 0)
        m_pollTimer.start();
    else
        m_pollTimer.stop();
}

void Program::beginClose()
{
    m_state.mainClosing = true;
    m_state.stopRequested = true;
    m_queue.stop();
    m_ducking.restore();
}

void Program::stopTimers()
{
    stopPolling();
    m_burstTimer.stop();
    m_windows.watchChanges(QString(), nullptr);
    m_clipboard.watchChanges(nullptr);
    m_reader.stopNotifications();
    m_reader.stopChatPrograms();
    m_state.stopRequested = true;
}

} // namespace vocalia

#include "shell/program.h"

#include "base/eventpump.h"
#include "base/makersite.h"
#include "base/notificationwatch.h"
#include "base/settingskeys.h"
#include "base/settingsstore.h"
#include "base/speechcontrol.h"
#include "base/userprompts.h"
#include "buddies/enginecheck.h"
#include "dictionaries/dictionaryfolder.h"
#include "speech/speakoutview.h"

namespace vocalia {

Program::Program(SettingsStore &settings, SpeechControl &speech, EventPump &pump, UserPrompts &prompts,
                 SpeakOutView &view, Desktop desktop, const QString &dictionaryFolder, QObject *parent)
    : QObject(parent),
      m_dictionaries(dictionaryFolder.isEmpty() ? dictionaries::DictionaryFolder() : dictionaryFolder,
                     settings, m_translateMenu, lstTrans, lstAcro),
      m_settings(settings), m_speech(speech), m_pump(pump), m_prompts(prompts), m_view(view),
      m_speaker(m_state, speech, pump, prompts, view),
      m_voices(m_buddyProfiles, m_source, lstBuddies, lstVoice, m_speedSlider, m_pitchSlider, speech,
               settings, prompts, m_speaker),
      m_sources(m_source, m_buddyProfiles, m_voices, lstBuddies, lstVoice, desktop.windows, desktop.contacts,
                desktop.clipboard, settings, prompts, m_state,
                [this](int position) { m_dictionaries.chooseDictionary(position); }),
      m_reader(m_state, m_options, desktop.windows, desktop.clipboard, pump, lstBuddies, lstSpeak,
               m_buddyProfiles, m_voices, {lstAcro, lstTrans}, m_speaker),
      m_timeTemp(m_state, settings, prompts, pump, m_speaker, lstTemp, m_http),
      m_typeNSpeak(m_state, m_options, prompts, m_speaker, {lstAcro, lstTrans})
{
    m_pollTimer.setInterval(500);
    connect(&m_pollTimer, &QTimer::timeout, this, &Program::pollSource);
    connect(&lstVoice, &PickListModel::picked, this, &Program::chooseVoice);
    // Notifications are watched only while they are the source.
    connect(&m_source, &CurrentSource::captionChanged, this, [this](const QString &caption) {
        if (caption != QStringView(sources::Notifications))
            m_reader.stopNotifications();
    });
    connect(&m_speedSlider, &SliderModel::Change, this,
            [this] { m_speech.SetSpeechSpeed(m_speedSlider.Value()); });
    connect(&m_pitchSlider, &SliderModel::Change, this,
            [this] { m_speech.SetSpeechPitch(m_pitchSlider.Value()); });
}

void Program::setNotificationWatch(NotificationWatch *watch)
{
    m_reader.setNotificationWatch(watch);
    if (watch)
        watch->setArrivalHandler([this] { pollSource(); });
}

void Program::loadSettings()
{
    if (m_registry && m_opener)
        EngineCheck(*m_registry, m_pump, m_prompts, *m_opener, m_state, MakerSite()).rearrangeRegistry();
    extras::ApplyProxySettings(m_http, m_options.CurrentProxyHost, m_options.CurrentProxyPort);
    m_view.SetTextWindowWanted(ReadSetting(m_settings, keys::TextWindowShown) == QLatin1String("1"));
    m_textWindowMarkLoaded = true;
    m_options.LoadMirrors(m_settings);
    setPollInterval(m_options.PollInterval);
    if (m_options.StartMinimized)
        Q_EMIT startMinimizedRequested();
    m_dictionaries.buildDictionaryMenu();

    // From here on a failure ends the settings loading.
    if (!m_state.SpeechUnavailable && !setUpVoices()) {
        m_prompts.MessageBox(QStringLiteral("Cannot access speech engine or no audio device available."),
                             UserPrompts::Icon::Critical);
        m_state.SpeechUnavailable = true;
        return;
    }
    // Closed while the greeting was spoken: no source, no messages now.
    if (m_state.MainClosing)
        return;
    switchSource(ReadSetting(m_settings, keys::ChosenSource), 0);
    m_dictionaries.loadAcronyms();
}

void Program::saveTextWindowMark()
{
    if (m_textWindowMarkLoaded) {
        WriteSetting(m_settings, keys::TextWindowShown,
                     m_view.TextWindowWanted() ? QStringLiteral("1") : QStringLiteral("0"));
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
    m_speech.SetSpeechSpeed(HalfSpan(m_speech.SpeedMinimum(), m_speech.SpeedMaximum()));
    m_speech.SetSpeechPitch(HalfSpan(m_speech.PitchMinimum(), m_speech.PitchMaximum()));
}

bool Program::setUpVoices()
{
    if (!m_speech.SelectVoice(m_speech.FindBestVoice(QStringLiteral("0"))))
        return false;
    const int count = m_speech.VoiceCount();
    if (count <= 0)
        return false;
    for (int i = 1; i <= count; ++i)
        lstVoice.append(m_speech.VoiceNameAt(i));
    lstVoice.setCurrentIndex(m_speech.CurrentVoice() - 1);
    applyHalfSpans();
    m_speedSlider.SetMin(m_speech.SpeedMinimum());
    m_speedSlider.SetMax(m_speech.SpeedMaximum());
    m_speedSlider.SetValue(m_speech.SpeechSpeed());
    m_pitchSlider.SetMin(m_speech.PitchMinimum());
    m_pitchSlider.SetMax(m_speech.PitchMaximum());
    m_pitchSlider.SetValue(m_speech.SpeechPitch());
    m_speaker.SpeakOut(QStringLiteral("Welcome to Vocalia"), true);
    return true;
}

void Program::chooseVoice()
{
    const int row = lstVoice.currentIndex();
    if (row < 0)
        return;
    m_speech.SetCurrentVoice(row + 1);
    applyHalfSpans();
    showSliders();
}

void Program::showSliders()
{
    m_speedSlider.SetMax(m_speech.SpeedMaximum());
    m_speedSlider.SetMin(m_speech.SpeedMinimum());
    m_speedSlider.SetValue(m_speech.SpeechSpeed());
    m_pitchSlider.SetMax(m_speech.PitchMaximum());
    m_pitchSlider.SetMin(m_speech.PitchMinimum());
    m_pitchSlider.SetValue(m_speech.SpeechPitch());
}

void Program::stopSpeaking()
{
    m_state.StopRequested = true;
    m_speech.StopSpeaking();
}

void Program::pollSource()
{
    const QString kind = monitor::readerKindFor(m_source.Caption());
    if (!kind.isEmpty())
        m_reader.readSource(kind);
}

void Program::startPolling()
{
    m_pollingWanted = true;
    applyPollTimer();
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
    m_state.MainClosing = true;
    m_state.StopRequested = true;
    m_speech.StopSpeaking();
}

void Program::stopTimers()
{
    m_speaker.stopTimer1();
    stopPolling();
    m_reader.stopNotifications();
    m_state.StopRequested = true;
}

} // namespace vocalia

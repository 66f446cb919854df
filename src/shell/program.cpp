#include "shell/program.h"

#include "base/eventpump.h"
#include "base/makersite.h"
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
      dictionaries(dictionaryFolder.isEmpty() ? dictionaries::DictionaryFolder() : dictionaryFolder, settings,
                   translateMenu, lstTrans, lstAcro),
      m_settings(settings), m_speech(speech), m_pump(pump), m_prompts(prompts), m_view(view),
      m_speaker(state, speech, pump, prompts, view),
      m_voices(buddyProfiles, source, lstBuddies, lstVoice, sspeed, spitch, speech, settings, prompts,
               m_speaker),
      m_sources(source, buddyProfiles, m_voices, lstBuddies, lstVoice, desktop.windows, desktop.contacts,
                desktop.clipboard, settings, prompts, state,
                [this](int position) { dictionaries.chooseDictionary(position); }),
      m_reader(state, options, desktop.windows, desktop.clipboard, pump, lstBuddies, lstSpeak, buddyProfiles,
               m_voices, {lstAcro, lstTrans}, m_speaker),
      timeTemp(state, settings, prompts, pump, m_speaker, lstTemp, http),
      typeNSpeak(state, options, prompts, m_speaker, {lstAcro, lstTrans})
{
    tMsg.setInterval(500);
    connect(&tMsg, &QTimer::timeout, this, &Program::PollSource);
    connect(&lstVoice, &PickListModel::picked, this, &Program::lstVoice_Click);
    connect(&sspeed, &SliderModel::Change, this, [this] { m_speech.SetSpeechSpeed(sspeed.Value()); });
    connect(&spitch, &SliderModel::Change, this, [this] { m_speech.SetSpeechPitch(spitch.Value()); });
}

void Program::GetSettings()
{
    if (m_registry && m_opener)
        EngineCheck(*m_registry, m_pump, m_prompts, *m_opener, state, MakerSite()).rearrangeRegistry();
    extras::ApplyProxySettings(http, options.CurrentProxyHost, options.CurrentProxyPort);
    m_view.SetTextWindowWanted(ReadSetting(m_settings, keys::TextWindow) == QLatin1String("1"));
    options.LoadMirrors(m_settings);
    SetPollInterval(options.PollInterval);
    if (options.StartMinimized)
        Q_EMIT startMinimizedRequested();
    dictionaries.buildDictionaryMenu();

    // From here on a failure ends the settings loading.
    if (!state.SpeechUnavailable && !SetUpVoices()) {
        m_prompts.MessageBox(QStringLiteral("Cannot access speech engine or no audio device available."),
                             UserPrompts::Icon::Critical);
        state.SpeechUnavailable = true;
        return;
    }
    // Closed while the greeting was spoken: no source, no messages now.
    if (state.MainClosing)
        return;
    SwitchSource(ReadSetting(m_settings, keys::TB), 0);
    dictionaries.loadAcronyms();
}

void Program::applyHalfSpans()
{
    m_speech.SetSpeechSpeed(HalfSpan(m_speech.SpeedMinimum(), m_speech.SpeedMaximum()));
    m_speech.SetSpeechPitch(HalfSpan(m_speech.PitchMinimum(), m_speech.PitchMaximum()));
}

bool Program::SetUpVoices()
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
    sspeed.SetMin(m_speech.SpeedMinimum());
    sspeed.SetMax(m_speech.SpeedMaximum());
    sspeed.SetValue(m_speech.SpeechSpeed());
    spitch.SetMin(m_speech.PitchMinimum());
    spitch.SetMax(m_speech.PitchMaximum());
    spitch.SetValue(m_speech.SpeechPitch());
    m_speaker.SpeakOut(QStringLiteral("Welcome to Vocalia"), true);
    return true;
}

void Program::lstVoice_Click()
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
    sspeed.SetMax(m_speech.SpeedMaximum());
    sspeed.SetMin(m_speech.SpeedMinimum());
    sspeed.SetValue(m_speech.SpeechSpeed());
    spitch.SetMax(m_speech.PitchMaximum());
    spitch.SetMin(m_speech.PitchMinimum());
    spitch.SetValue(m_speech.SpeechPitch());
}

void Program::menuVStop()
{
    state.StopRequested = true;
    m_speech.StopSpeaking();
}

void Program::PollSource()
{
    const QString kind = monitor::readerKindFor(source.Caption());
    if (!kind.isEmpty())
        m_reader.readSource(kind);
}

void Program::StartPolling()
{
    m_pollingWanted = true;
    applyPollTimer();
}

void Program::SetPollInterval(int ms)
{
    tMsg.setInterval(ms);
    applyPollTimer();
}

// A timer of interval 0 would fire on every pass of the event loop.
void Program::applyPollTimer()
{
    if (m_pollingWanted && tMsg.interval() > 0)
        tMsg.start();
    else
        tMsg.stop();
}

void Program::BeginClose()
{
    state.MainClosing = true;
    state.StopRequested = true;
    m_speech.StopSpeaking();
}

void Program::StopTimers()
{
    m_speaker.stopTimer1();
    m_pollingWanted = false;
    tMsg.stop();
    state.StopRequested = true;
}

} // namespace vocalia

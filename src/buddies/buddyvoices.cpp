#include "buddies/buddyvoices.h"

#include "base/settingskeys.h"
#include "base/settingsstore.h"
#include "base/speechcontrol.h"
#include "base/userprompts.h"
#include "buddies/buddyprofiles.h"
#include "buddies/currentsource.h"
#include "buddies/picklistmodel.h"
#include "buddies/slidermodel.h"
#include "speech/speakroutine.h"

namespace vocalia {

BuddyVoices::BuddyVoices(BuddyProfiles &profiles, const CurrentSource &source, PickListModel &lstBuddies,
                         PickListModel &lstVoice, SliderModel &sspeed, SliderModel &spitch,
                         SpeechControl &speech, SettingsStore &settings, UserPrompts &prompts,
                         SpeakRoutine &speaker, QObject *parent)
    : QObject(parent), m_profiles(profiles), m_source(source), m_lstBuddies(lstBuddies), m_lstVoice(lstVoice),
      m_sspeed(sspeed), m_spitch(spitch), m_speech(speech), m_settings(settings), m_prompts(prompts),
      m_speaker(speaker)
{
    connect(&m_lstBuddies, &PickListModel::picked, this, &BuddyVoices::lstBuddies_Click);
    connect(&m_sspeed, &SliderModel::Click, this, &BuddyVoices::sspeed_Click);
    connect(&m_spitch, &SliderModel::Click, this, &BuddyVoices::spitch_Click);
}

bool BuddyVoices::ApplySenderVoice(const QString &sender)
{
    const int n = m_lstBuddies.indexOf(sender);
    const BuddyProfile *profile = m_profiles.At(n);
    if (!profile || profile->Muted)
        return false;
    m_lstBuddies.setSelected(n, true);
    m_lstBuddies.setCurrentIndex(n);
    if (profile->VoiceNumber.isEmpty())
        return true;
    m_speech.SetCurrentVoice(profile->VoiceNumber.toInt());
    m_speech.SetSpeechSpeed(profile->Speed);
    m_speech.SetSpeechPitch(profile->Pitch);
    return true;
}

void BuddyVoices::ShowBuddyProfile()
{
    // Rows past the table have no profile to show; the controls stay.
    const BuddyProfile *profile = m_profiles.At(m_lstBuddies.currentIndex());
    if (!profile)
        return;
    // The button shows the buddy's mute also when no voice is assigned, so
    // that a muted buddy never looks unmuted.
    setMuteDown(profile->Muted);
    if (profile->VoiceNumber.isEmpty()) {
        m_speech.SetCurrentVoice(1);
        m_lstVoice.setCurrentIndex(0);
        return;
    }
    const int voice = profile->VoiceNumber.toInt();
    m_speech.SetCurrentVoice(voice);
    m_speech.SetSpeechSpeed(profile->Speed);
    m_speech.SetSpeechPitch(profile->Pitch);
    m_sspeed.SetValue(profile->Speed);
    m_spitch.SetValue(profile->Pitch);
    // From code: raises no Click, which would reset speed and pitch.
    m_lstVoice.setCurrentIndex(voice - 1);
}

void BuddyVoices::lstBuddies_Click()
{
    if (!m_buddyButtonsEnabled) {
        m_buddyButtonsEnabled = true;
        Q_EMIT buddyButtonsEnabledChanged(true);
    }
    ShowBuddyProfile();
}

void BuddyVoices::menuSave_Click()
{
    const int n = m_lstBuddies.currentIndex();
    if (m_lstBuddies.selectedCount() == 0 || n < 0) {
        m_prompts.MessageBox(QStringLiteral("Please Select Item First."), UserPrompts::Icon::Critical);
        return;
    }
    if (BuddyProfile *profile = m_profiles.At(n)) {
        profile->VoiceNumber = QString::number(m_speech.CurrentVoice());
        profile->Pitch = m_speech.SpeechPitch();
        profile->Speed = m_speech.SpeechSpeed();
    }
    const QString value = BuddyVoiceValue(m_sspeed.Value(), m_spitch.Value(), m_lstVoice.currentText());
    m_lstBuddies.setSubText(n, value);
    const QString name = m_lstBuddies.currentText();
    m_settings.WriteSetting(BuddyVoiceKey(SourceLetter(m_source.Caption()), name), value);
    m_speaker.SpeakOut(QStringLiteral("Voice Assigned to ") + name, false);
}

bool BuddyVoices::askForBuddy(bool chosen)
{
    if (!chosen)
        m_prompts.MessageBox(QStringLiteral("Please select buddy first."), UserPrompts::Icon::Information);
    return chosen;
}

void BuddyVoices::menuMute_Click()
{
    if (!askForBuddy(m_lstBuddies.currentIndex() >= 0))
        return;
    // A row past the table has no record to keep the mute in.
    BuddyProfile *profile = m_profiles.At(m_lstBuddies.currentIndex());
    if (!profile)
        return;
    setMuteDown(!m_muteDown);
    profile->Muted = m_muteDown;
}

void BuddyVoices::menuTest_Click()
{
    if (askForBuddy(m_lstBuddies.selectedCount() > 0))
        m_speaker.SpeakOut(QStringLiteral("testing testing one two three"), false);
}

void BuddyVoices::sspeed_Click()
{
    if (!askForBuddy(m_lstBuddies.currentIndex() >= 0))
        return;
    if (BuddyProfile *profile = m_profiles.At(m_lstBuddies.currentIndex()))
        profile->Speed = m_sspeed.Value();
}

void BuddyVoices::spitch_Click()
{
    if (!askForBuddy(m_lstBuddies.currentIndex() >= 0))
        return;
    if (BuddyProfile *profile = m_profiles.At(m_lstBuddies.currentIndex()))
        profile->Pitch = m_spitch.Value();
}

void BuddyVoices::setMuteDown(bool down)
{
    if (down == m_muteDown)
        return;
    m_muteDown = down;
    Q_EMIT muteDownChanged(down);
}

} // namespace vocalia

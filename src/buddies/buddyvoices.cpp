#include "buddies/buddyvoices.h"

#include "base/settingskeys.h"
#include "base/settingsstore.h"
#include "base/speechcontrol.h"
#include "base/userprompts.h"
#include "buddies/buddyprofiles.h"
#include "buddies/currentsource.h"
#include "buddies/picklistmodel.h"
#include "buddies/slidermodel.h"
#include "speech/utterance.h"

namespace vocalia {

BuddyVoices::BuddyVoices(BuddyProfiles &profiles, const CurrentSource &source, PickListModel &buddyList,
                         PickListModel &voiceList, SliderModel &speedSlider, SliderModel &pitchSlider,
                         SpeechControl &speech, SettingsStore &settings, UserPrompts &prompts,
                         UtteranceSink &spoken, QObject *parent)
    : QObject(parent), m_profiles(profiles), m_source(source), m_buddyList(buddyList), m_voiceList(voiceList),
      m_speedSlider(speedSlider), m_pitchSlider(pitchSlider), m_speech(speech), m_settings(settings),
      m_prompts(prompts), m_spoken(spoken)
{
    connect(&m_buddyList, &PickListModel::picked, this, &BuddyVoices::showPickedBuddy);
    connect(&m_speedSlider, &SliderModel::userClicked, this, &BuddyVoices::keepBuddySpeed);
    connect(&m_pitchSlider, &SliderModel::userClicked, this, &BuddyVoices::keepBuddyPitch);
}

BuddyProfile *BuddyVoices::rowProfile(int row)
{
    if (row < 0 || row >= m_buddyList.count())
        return nullptr;
    return m_profiles.of(m_source.caption(), m_buddyList.text(row));
}

BuddyProfile &BuddyVoices::profileOf(const QString &sender)
{
    return *m_profiles.of(m_source.caption(), sender);
}

bool BuddyVoices::listed(const QString &sender) const
{
    return m_buddyList.indexOf(sender) != -1;
}

std::optional<SenderVoice> BuddyVoices::senderVoice(const QString &sender) const
{
    if (!listed(sender))
        return std::nullopt;
    // A listed sender without a record yet has a cleared one.
    const BuddyProfile *profile = m_profiles.find(m_source.caption(), sender);
    if (!profile)
        return SenderVoice{};
    if (profile->muted)
        return std::nullopt;
    if (profile->voiceNumber.isEmpty())
        return SenderVoice{};
    return SenderVoice{profile->voiceNumber.toInt(), profile->speed, profile->pitch};
}

void BuddyVoices::showSpeaker(const QString &sender)
{
    const int n = m_buddyList.indexOf(sender);
    if (n < 0)
        return;
    m_buddyList.setSelected(n, true);
    m_buddyList.setCurrentIndex(n);
}

bool BuddyVoices::applySenderVoice(const QString &sender)
{
    const std::optional<SenderVoice> voice = senderVoice(sender);
    if (!voice)
        return false;
    showSpeaker(sender);
    if (voice->voice <= 0)
        return true;
    m_speech.setCurrentVoice(voice->voice);
    m_speech.setSpeechSpeed(voice->speed);
    m_speech.setSpeechPitch(voice->pitch);
    return true;
}

void BuddyVoices::loadStoredVoice(int row)
{
    BuddyProfile *profile = rowProfile(row);
    if (!profile)
        return;
    const QString value = m_settings.readSetting(
        buddyVoiceKey(sourceLetter(m_source.caption()), m_buddyList.text(row)), QString());
    if (!value.isEmpty())
        parseBuddyVoice(*profile, value, m_voiceList);
}

BuddyProfile &BuddyVoices::listSender(const QString &sender, int icon)
{
    m_buddyList.append(sender, QString(), icon);
    BuddyProfile &profile = profileOf(sender);
    profile = BuddyProfile{};
    return profile;
}

int BuddyVoices::addSender(const QString &sender, int icon)
{
    listSender(sender, icon);
    const int row = m_buddyList.indexOf(sender);
    loadStoredVoice(row);
    return row;
}

void BuddyVoices::showBuddyProfile()
{
    // With no row current there is no profile to show; the controls stay.
    const BuddyProfile *profile = rowProfile(m_buddyList.currentIndex());
    if (!profile)
        return;
    // The button shows the buddy's mute also when no voice is assigned, so
    // that a muted buddy never looks unmuted.
    setMuteDown(profile->muted);
    if (profile->voiceNumber.isEmpty()) {
        m_speech.setCurrentVoice(1);
        m_voiceList.setCurrentIndex(0);
        return;
    }
    const int voice = profile->voiceNumber.toInt();
    m_speech.setCurrentVoice(voice);
    m_speech.setSpeechSpeed(profile->speed);
    m_speech.setSpeechPitch(profile->pitch);
    m_speedSlider.setValue(profile->speed);
    m_pitchSlider.setValue(profile->pitch);
    // From code: raises no userClicked(), which would reset speed and pitch.
    m_voiceList.setCurrentIndex(voice - 1);
}

void BuddyVoices::showPickedBuddy()
{
    if (!m_buddyButtonsEnabled) {
        m_buddyButtonsEnabled = true;
        Q_EMIT buddyButtonsEnabledChanged(true);
    }
    showBuddyProfile();
}

void BuddyVoices::saveBuddyVoice()
{
    const int n = m_buddyList.currentIndex();
    if (m_buddyList.selectedCount() == 0 || n < 0) {
        m_prompts.showMessage(QStringLiteral("Please Select Item First."), UserPrompts::Icon::Critical);
        return;
    }
    if (BuddyProfile *profile = rowProfile(n)) {
        profile->voiceNumber = QString::number(m_speech.currentVoice());
        profile->pitch = m_speech.speechPitch();
        profile->speed = m_speech.speechSpeed();
    }
    const QString value =
        buddyVoiceValue(m_speedSlider.value(), m_pitchSlider.value(), m_voiceList.currentText());
    m_buddyList.setSubText(n, value);
    const QString name = m_buddyList.currentText();
    m_settings.writeSetting(buddyVoiceKey(sourceLetter(m_source.caption()), name), value);
    m_spoken.enqueue(plainUtterance(QStringLiteral("Voice Assigned to ") + name));
}

QString BuddyVoices::spokenName(const QString &sender) const
{
    const QString alias =
        m_settings.readSetting(buddyAliasKey(sourceLetter(m_source.caption()), sender), QString()).trimmed();
    return alias.isEmpty() ? sender : alias;
}

void BuddyVoices::askSpokenName()
{
    const int n = m_buddyList.currentIndex();
    if (!askForBuddy(n >= 0))
        return;
    const QString name = m_buddyList.text(n);
    const QString answer =
        m_prompts
            .askText(QStringLiteral("The name %1 is announced by (their own name for none):").arg(name),
                     QStringLiteral("Spoken name"), spokenName(name))
            .trimmed();
    if (answer.isEmpty())
        return;
    m_settings.writeSetting(buddyAliasKey(sourceLetter(m_source.caption()), name),
                            answer == name ? QString() : answer);
}

bool BuddyVoices::askForBuddy(bool chosen)
{
    if (!chosen)
        m_prompts.showMessage(QStringLiteral("Please select buddy first."), UserPrompts::Icon::Information);
    return chosen;
}

void BuddyVoices::toggleMute()
{
    if (!askForBuddy(m_buddyList.currentIndex() >= 0))
        return;
    BuddyProfile *profile = rowProfile(m_buddyList.currentIndex());
    setMuteDown(!m_muteDown);
    profile->muted = m_muteDown;
}

void BuddyVoices::testVoice()
{
    if (askForBuddy(m_buddyList.selectedCount() > 0))
        m_spoken.enqueue(plainUtterance(QStringLiteral("testing testing one two three")));
}

void BuddyVoices::keepBuddySpeed()
{
    if (!askForBuddy(m_buddyList.currentIndex() >= 0))
        return;
    if (BuddyProfile *profile = rowProfile(m_buddyList.currentIndex()))
        profile->speed = m_speedSlider.value();
}

void BuddyVoices::keepBuddyPitch()
{
    if (!askForBuddy(m_buddyList.currentIndex() >= 0))
        return;
    if (BuddyProfile *profile = rowProfile(m_buddyList.currentIndex()))
        profile->pitch = m_pitchSlider.value();
}

void BuddyVoices::setMuteDown(bool down)
{
    if (down == m_muteDown)
        return;
    m_muteDown = down;
    Q_EMIT muteDownChanged(down);
}

} // namespace vocalia

#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace vocalia {

struct BuddyProfile;
class BuddyProfiles;
class CurrentSource;
class PickListModel;
class SettingsStore;
class SliderModel;
class SpeechControl;
class UserPrompts;
class UtteranceSink;

// The voice a sender's messages are said in: the engine's voice number
// (from 1) with its speed and pitch; a voice of 0 (or below) leaves the
// engine as it is set, speed and pitch with it.
struct SenderVoice
{
    int voice = 0;
    int speed = -1;
    int pitch = -1;
};

// Each buddy's own voice, speed, pitch and mute: putting them on the engine
// before a buddy's message, showing them when the user picks a buddy, and
// the Save, Mute and Test commands and slider clicks that change them.
class BuddyVoices : public QObject
{
    Q_OBJECT
public:
    BuddyVoices(BuddyProfiles &profiles, const CurrentSource &source, PickListModel &buddyList,
                PickListModel &voiceList, SliderModel &speedSlider, SliderModel &pitchSlider,
                SpeechControl &speech, SettingsStore &settings, UserPrompts &prompts, UtteranceSink &spoken,
                QObject *parent = nullptr);

    // The record of the buddy list's row under the current source; nullptr
    // for no row.
    BuddyProfile *rowProfile(int row);
    // The sender's record under the current source, made when there is none.
    BuddyProfile &profileOf(const QString &sender);
    // Whether the sender has a row in the buddy list.
    bool listed(const QString &sender) const;
    // The voice stored for the sender under the current source, changing
    // nothing; none when their messages are dropped (not listed, muted).
    std::optional<SenderVoice> senderVoice(const QString &sender) const;
    // The sender's row becomes the current and chosen one, as while their
    // message is spoken.
    void showSpeaker(const QString &sender);
    // Makes the sender's row current and puts the sender's voice on the
    // engine; false when the message must be dropped (not listed, muted).
    bool applySenderVoice(const QString &sender);
    // Loads the voice stored for the buddy of row under the current source.
    void loadStoredVoice(int row);
    // A sender gets a row with that picture and a cleared record, no stored
    // voice loaded (a chat window's sender not on the buddy list).
    BuddyProfile &listSender(const QString &sender, int icon);
    // A sender met for the first time: a row of their own with the voice
    // stored for them. Returns the row.
    int addSender(const QString &sender, int icon);
    // Puts the current row's profile on the engine and the controls.
    void showBuddyProfile();
    // The user picked a buddy: Save and Mute become usable and the buddy's
    // profile is shown.
    void showPickedBuddy();
    // Save: the voice, speed and pitch shown become the current buddy's.
    void saveBuddyVoice();
    // Mute: mutes or unmutes the current buddy.
    void toggleMute();
    // Test: a test sentence in the voice shown.
    void testVoice();
    // The name a sender is announced by: the spoken name stored for them
    // under the current source, or their own name.
    QString spokenName(const QString &sender) const;
    // "Spoken name…": asks for the current buddy's spoken name and stores it
    // beside their voice. Cancelling (or an empty answer) keeps what was
    // stored; the buddy's own name removes it.
    void askSpokenName();
    // A click on the speed or pitch slider keeps its value for the current buddy.
    void keepBuddySpeed();
    void keepBuddyPitch();

    // The Mute button: pressed while the current buddy is muted.
    bool muteDown() const { return m_muteDown; }
    // Save and Mute can be used once a buddy has been picked.
    bool buddyButtonsEnabled() const { return m_buddyButtonsEnabled; }

Q_SIGNALS:
    void muteDownChanged(bool down);
    void buddyButtonsEnabledChanged(bool enabled);

private:
    void setMuteDown(bool down);
    bool askForBuddy(bool chosen);

    BuddyProfiles &m_profiles;
    const CurrentSource &m_source;
    PickListModel &m_buddyList;
    PickListModel &m_voiceList;
    SliderModel &m_speedSlider;
    SliderModel &m_pitchSlider;
    SpeechControl &m_speech;
    SettingsStore &m_settings;
    UserPrompts &m_prompts;
    UtteranceSink &m_spoken;
    bool m_muteDown = false;
    bool m_buddyButtonsEnabled = false;
};

} // namespace vocalia

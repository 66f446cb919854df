#include "buddies/sourceswitch.h"

#include "base/clipboard.h"
#include "base/messengercontacts.h"
#include "base/runstate.h"
#include "base/settingskeys.h"
#include "base/settingsstore.h"
#include "base/userprompts.h"
#include "base/windowsystem.h"
#include "buddies/buddyprofiles.h"
#include "buddies/buddyvoices.h"
#include "buddies/currentsource.h"
#include "buddies/picklistmodel.h"
#include "sources/sourcelist.h"

namespace vocalia {

// Keeps references to everything but the callback, so the objects passed in must outlive this one.
// The callback may be empty; it is tested before use.
SourceSwitch::SourceSwitch(CurrentSource &source, BuddyProfiles &profiles, BuddyVoices &voices,
                           PickListModel &buddyList, PickListModel &voiceList, WindowSystem &windows,
                           MessengerContacts &contacts, Clipboard &clipboard, SettingsStore &settings,
                           UserPrompts &prompts, RunState &state, std::function<void(int)> chooseDictionary)
    : m_source(source), m_profiles(profiles), m_voices(voices), m_buddyList(buddyList),
      m_voiceList(voiceList), m_windows(windows), m_contacts(contacts), m_clipboard(clipboard),
      m_settings(settings), m_prompts(prompts), m_state(state),
      m_chooseDictionary(std::move(chooseDictionary))
{
}

void SourceSwitch::switchSource(const QString &name, int position)
{
    m_profiles.clearLastTexts();
    if (name.isEmpty())
        return;
    const SourceDescriptor *source = sourceDescriptor(name);
    if (!source) {
        // A dictionary pick keeps the buddies' voices, speeds, pitches and
        // mutes: nothing would load them again before the next switch.
        if (m_chooseDictionary)
            m_chooseDictionary(position);
        return;
    }
    m_profiles.clearAll();
    switch (source->buddies) {
    case BuddyListFill::AolBuddyList:
        m_buddyList.clear();
        m_source.setPicture(source->picture);
        m_source.setCaption(name);
        findMyScreenName(*source);
        fillBuddyList(*source);
        break;
    case BuddyListFill::ChatRoomRow:
        m_buddyList.clear();
        m_source.setPicture(source->picture);
        m_source.setCaption(name);
        writeSetting(m_settings, keys::ChosenSource, name);
        fillBuddyList(*source);
        break;
    case BuddyListFill::MessengerContacts:
        m_source.setPicture(source->picture);
        m_source.setCaption(name);
        fillBuddyList(*source);
        break;
    case BuddyListFill::AsTheySpeak:
        m_buddyList.clear();
        m_source.setPicture(source->picture);
        m_source.setCaption(name);
        writeSetting(m_settings, keys::ChosenSource, name);
        break;
    case BuddyListFill::ClipBoardRow:
        writeSetting(m_settings, keys::ChosenSource, name);
        m_source.setPicture(source->picture);
        m_source.setCaption(name);
        fillBuddyList(*source);
        break;
    }
}

void SourceSwitch::chooseSourceMenu(const QString &source)
{
    // The old check mark must go first, as setting the new one is a separate step and two entries
    // could otherwise appear checked.
    m_source.uncheckSourceMenus();
    m_source.setCheckedMenu(source);
    // Position 0 because a menu entry has no place in the dictionary drop-down, whose positions
    // start at 1.
    switchSource(source, 0);
}

void SourceSwitch::fillBuddyList(const QString &tag)
{
    for (const SourceDescriptor *source : sourceDescriptors()) {
        if (!source->fillTag.isEmpty() && source->fillTag == tag)
            return fillBuddyList(*source);
    }
    m_buddyList.clear();
}

void SourceSwitch::fillBuddyList(const SourceDescriptor &source)
{
    m_buddyList.clear();
    if (source.buddies == BuddyListFill::ClipBoardRow) {
        // Text copied before the switch is not spoken.
        m_clipboard.clear();
        fillSingleRow(source);
    } else if (source.buddies == BuddyListFill::ChatRoomRow) {
        fillSingleRow(source);
    } else if (source.buddies == BuddyListFill::AolBuddyList ||
               source.buddies == BuddyListFill::MessengerContacts) {
        const bool filled = source.buddies == BuddyListFill::AolBuddyList ? fillFromBuddyListWindow(source)
                                                                          : fillFromMessenger(source);
        if (!filled) {
            for (QStringView message : source.unfilled)
                m_prompts.showMessage(message.toString(), UserPrompts::Icon::Critical);
            fallBackToClipBoard();
            return;
        }
        writeSetting(m_settings, keys::ChosenSource, source.caption.toString());
        loadStoredVoices();
    }
}

void SourceSwitch::fillSingleRow(const SourceDescriptor &source)
{
    m_buddyList.append(source.row.name.toString(), source.row.subText.toString(), source.senderPicture);
    loadStoredVoices();
    m_buddyList.setSelected(0, true);
    m_buddyList.setCurrentIndex(0);
    m_voices.showPickedBuddy();
}

bool SourceSwitch::fillFromBuddyListWindow(const SourceDescriptor &source)
{
    if (source.buddyListNames) {
        for (const QString &name : source.buddyListNames(m_windows)) {
            if (m_buddyList.indexOf(name) == -1)
                m_buddyList.append(name, QString(), source.senderPicture);
        }
    }
    return m_buddyList.count() > 0;
}

bool SourceSwitch::fillFromMessenger(const SourceDescriptor &source)
{
    if (m_contacts.connectToClient()) {
        const int count = m_contacts.count();
        for (int i = 0; i < count; ++i) {
            const std::optional<QString> name = m_contacts.friendlyName(i);
            if (name && m_buddyList.indexOf(*name) == -1)
                m_buddyList.append(*name, QString(), source.senderPicture);
        }
    }
    return m_buddyList.count() > 0;
}

void SourceSwitch::loadStoredVoices()
{
    for (int i = 0; i < m_buddyList.count(); ++i)
        m_voices.loadStoredVoice(i);
}

void SourceSwitch::fallBackToClipBoard()
{
    if (const SourceDescriptor *clipboard = sourceReading(Reading::ClipBoard))
        chooseSourceMenu(clipboard->caption.toString());
}

void SourceSwitch::findMyScreenName(const SourceDescriptor &source)
{
    if (source.findOwnName)
        source.findOwnName(m_windows, m_state);
}

} // namespace vocalia

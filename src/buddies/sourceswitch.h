#pragma once

#include <QString>

#include <functional>

namespace vocalia {

class BuddyProfiles;
class BuddyVoices;
class Clipboard;
class CurrentSource;
class PickListModel;
class MessengerContacts;
class SettingsStore;
class UserPrompts;
struct SourceDescriptor;
class WindowSystem;
struct RunState;

// Switching between the sources messages are read from, and filling the
// buddy list for the new one as its descriptor says: from the client's
// buddy list window, from the messenger's contacts, or with the source's
// single row; then each listed buddy's stored voice is loaded.
class SourceSwitch
{
public:
    // chooseDictionary: the dictionary drop-down's entry at a 1-based position.
    SourceSwitch(CurrentSource &source, BuddyProfiles &profiles, BuddyVoices &voices,
                 PickListModel &buddyList, PickListModel &voiceList, WindowSystem &windows,
                 MessengerContacts &contacts, Clipboard &clipboard, SettingsStore &settings,
                 UserPrompts &prompts, RunState &state, std::function<void(int position)> chooseDictionary);

    // A source caption, or an entry of the dictionary drop-down with its
    // position there. An empty name only forgets what was read.
    void switchSource(const QString &name, int position);
    // A "Choose Program" entry: it alone carries the check mark, then the
    // source is switched.
    void chooseSourceMenu(const QString &source);
    // A source's fill tag ("wAOL"…): the buddy list filled as that
    // source's is; any other tag empties it.
    void fillBuddyList(const QString &tag);

private:
    void fillBuddyList(const SourceDescriptor &source);
    bool fillFromBuddyListWindow(const SourceDescriptor &source);
    bool fillFromMessenger(const SourceDescriptor &source);
    void fillSingleRow(const SourceDescriptor &source);
    // The user's own screen name in the source's client, looked for only
    // while it is unknown.
    void findMyScreenName(const SourceDescriptor &source);
    void loadStoredVoices();
    void fallBackToClipBoard();

    CurrentSource &m_source;
    BuddyProfiles &m_profiles;
    BuddyVoices &m_voices;
    PickListModel &m_buddyList;
    PickListModel &m_voiceList;
    WindowSystem &m_windows;
    MessengerContacts &m_contacts;
    Clipboard &m_clipboard;
    SettingsStore &m_settings;
    UserPrompts &m_prompts;
    RunState &m_state;
    std::function<void(int)> m_chooseDictionary;
};

} // namespace vocalia

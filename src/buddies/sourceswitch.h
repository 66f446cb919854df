#pragma once

#include <QString>

#include <functional>

namespace vocalia {

class BuddyProfiles;
class BuddyVoices;
enum class BuddyListFill;
class Clipboard;
class CurrentSource;
class PickListModel;
class MessengerContacts;
class SettingsStore;
class UserPrompts;
class WindowSystem;
struct RunState;

// Switching between the sources messages are read from, and filling the
// buddy list for the new one: from the AOL client's buddy list window, from
// MSN Messenger's contacts, or with the chat room's or the clipboard's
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
    // Tags "wAOL", "wAOLC", "wMicro", "wClipBoard".
    void fillBuddyList(const QString &tag);
    // The user's own AOL screen name, from the title of the client's buddy
    // list window; looked for only while it is unknown.
    void findMyScreenName();

private:
    void fillBuddyList(BuddyListFill fill);
    bool fillFromAolBuddyList();
    bool fillFromMessenger();
    void fillSingleRow(const QString &name, const QString &subText, int icon);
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

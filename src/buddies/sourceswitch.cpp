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
#include "buddies/sourceprofile.h"
#include "text/textcase.h"

namespace vocalia {

namespace {

constexpr int TitleLength = 255;

const QString BuddyListWindowClass = QStringLiteral("_Oscar_BuddyListWin");
const QString DialogClass = QStringLiteral("#32770");
const QString ChatRoomRow = QStringLiteral("AOL Chat Room");

// A buddy list line such as "Buddies (3/12)" is a group heading with counts.
bool isGroupHeading(const QString &line)
{
    return line.contains(u'(') && line.contains(u')') && line.contains(u'/');
}

// The buddy list fills of the "wAOL"… tags.
const std::pair<QStringView, BuddyListFill> FillTags[] = {
    {u"wAOL", BuddyListFill::AolBuddyList},
    {u"wAOLC", BuddyListFill::ChatRoomRow},
    {u"wMicro", BuddyListFill::MessengerContacts},
    {u"wClipBoard", BuddyListFill::ClipBoardRow},
};

} // namespace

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
    const SourceProfile *profile = sourceProfile(name);
    if (!profile) {
        // A dictionary pick keeps the buddies' voices, speeds, pitches and
        // mutes: nothing would load them again before the next switch.
        if (m_chooseDictionary)
            m_chooseDictionary(position);
        return;
    }
    m_profiles.clearAll();
    switch (profile->buddies) {
    case BuddyListFill::AolBuddyList:
        m_buddyList.clear();
        m_source.setPicture(profile->picture);
        m_source.setCaption(name);
        findMyScreenName();
        fillBuddyList(profile->buddies);
        break;
    case BuddyListFill::ChatRoomRow:
        m_buddyList.clear();
        m_source.setPicture(profile->picture);
        m_source.setCaption(name);
        writeSetting(m_settings, keys::ChosenSource, name);
        fillBuddyList(profile->buddies);
        break;
    case BuddyListFill::MessengerContacts:
        m_source.setPicture(profile->picture);
        m_source.setCaption(name);
        fillBuddyList(profile->buddies);
        break;
    case BuddyListFill::AsTheySpeak:
        m_buddyList.clear();
        m_source.setPicture(profile->picture);
        m_source.setCaption(name);
        writeSetting(m_settings, keys::ChosenSource, name);
        break;
    case BuddyListFill::ClipBoardRow:
        writeSetting(m_settings, keys::ChosenSource, name);
        m_source.setPicture(profile->picture);
        m_source.setCaption(name);
        fillBuddyList(profile->buddies);
        break;
    }
}

void SourceSwitch::chooseSourceMenu(const QString &source)
{
    m_source.uncheckSourceMenus();
    m_source.setCheckedMenu(source);
    switchSource(source, 0);
}

void SourceSwitch::fillBuddyList(const QString &tag)
{
    for (const auto &[name, fill] : FillTags) {
        if (name == tag)
            return fillBuddyList(fill);
    }
    m_buddyList.clear();
}

void SourceSwitch::fillBuddyList(BuddyListFill fill)
{
    m_buddyList.clear();
    if (fill == BuddyListFill::ClipBoardRow) {
        // Text copied before the switch is not spoken.
        m_clipboard.clear();
        fillSingleRow(QString::fromUtf16(sources::ClipBoard), QString::fromUtf16(sources::ClipBoard),
                      pictures::ClipBoardSource);
    } else if (fill == BuddyListFill::ChatRoomRow) {
        fillSingleRow(ChatRoomRow, QString(), pictures::AolBuddy);
    } else if (fill == BuddyListFill::AolBuddyList) {
        if (!fillFromAolBuddyList()) {
            m_prompts.showMessage(
                QStringLiteral("AOL Instant Messenger not loaded, not logged in, or no buddies "
                               "are logged on."),
                UserPrompts::Icon::Critical);
            m_prompts.showMessage(QStringLiteral("Please also be sure  AOL Instant Messenger is visible (not "
                                                 "minimized)"),
                                  UserPrompts::Icon::Critical);
            fallBackToClipBoard();
            return;
        }
        writeSetting(m_settings, keys::ChosenSource, QString::fromUtf16(sources::AolIm));
        loadStoredVoices();
    } else if (fill == BuddyListFill::MessengerContacts) {
        if (!fillFromMessenger()) {
            m_prompts.showMessage(QStringLiteral("MSN Messenger not loaded or not logged in."),
                                  UserPrompts::Icon::Critical);
            fallBackToClipBoard();
            return;
        }
        writeSetting(m_settings, keys::ChosenSource, QString::fromUtf16(sources::Msn));
        loadStoredVoices();
    }
}

void SourceSwitch::fillSingleRow(const QString &name, const QString &subText, int icon)
{
    m_buddyList.append(name, subText, icon);
    loadStoredVoices();
    m_buddyList.setSelected(0, true);
    m_buddyList.setCurrentIndex(0);
    m_voices.showPickedBuddy();
}

bool SourceSwitch::fillFromAolBuddyList()
{
    WindowHandle tree = NoWindow;
    if (const WindowHandle top = m_windows.findWindow(BuddyListWindowClass); top != NoWindow) {
        if (const WindowHandle tabs = m_windows.findChildWindow(top, QStringLiteral("_Oscar_TabGroup"));
            tabs != NoWindow)
            tree = m_windows.findChildWindow(tabs, QStringLiteral("_Oscar_Tree"));
    }
    if (tree == NoWindow) {
        WindowHandle w = m_windows.findWindow(DialogClass);
        while (w != NoWindow &&
               !text::upperCase(m_windows.windowTitle(w, TitleLength)).contains(u"BUDDY LIST"))
            w = m_windows.nextWindow(w);
        if (w != NoWindow) {
            if (const WindowHandle inner = m_windows.findChildWindow(w, DialogClass); inner != NoWindow)
                tree = m_windows.findChildWindow(inner, QStringLiteral("_Oscar_Tree"));
        }
    }
    if (tree != NoWindow) {
        // Item 0 is not read; the item past the end answers -1.
        const qint64 count = m_windows.listCount(tree);
        for (qint64 i = 1; i <= count; ++i) {
            const int index = static_cast<int>(i);
            const int length = m_windows.listItemLength(tree, index);
            if (length < 0)
                break;
            QString line = m_windows.listItemText(tree, index, length + 1);
            line.remove(QChar(0));
            if (isGroupHeading(line))
                continue;
            if (m_buddyList.indexOf(line) == -1)
                m_buddyList.append(line, QString(), pictures::AolBuddy);
        }
    }
    return m_buddyList.count() > 0;
}

bool SourceSwitch::fillFromMessenger()
{
    if (m_contacts.connectToClient()) {
        const int count = m_contacts.count();
        for (int i = 0; i < count; ++i) {
            const std::optional<QString> name = m_contacts.friendlyName(i);
            if (name && m_buddyList.indexOf(*name) == -1)
                m_buddyList.append(*name, QString(), pictures::MsnContact);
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
    chooseSourceMenu(QString::fromUtf16(sources::ClipBoard));
}

void SourceSwitch::findMyScreenName()
{
    if (!m_state.myScreenName.isEmpty())
        return;
    WindowHandle w = m_windows.findWindow(BuddyListWindowClass);
    if (w == NoWindow)
        w = m_windows.findWindow(DialogClass);
    while (m_state.myScreenName.isEmpty() && w != NoWindow && !m_state.stopRequested) {
        const QString title = m_windows.windowTitle(w, TitleLength);
        if (title.contains(u"Buddy List")) {
            const qsizetype apostrophe = title.indexOf(u'\'');
            m_state.myScreenName = apostrophe >= 0 ? title.first(apostrophe) : title.section(u' ', 0, 0);
        }
        w = m_windows.nextWindow(w);
    }
}

} // namespace vocalia

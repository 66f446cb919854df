#pragma once

#include "base/windowsystem.h"
#include "monitor/chatviewreader.h"
#include "monitor/notificationreader.h"
#include "text/chatdictionaries.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vocalia {

class BuddyProfiles;
class BuddyVoices;
class Clipboard;
class EventPump;
class PickListModel;
struct SourceProfile;
struct Options;
struct RunState;

namespace monitor {

// What the reader looks for when a source's caption is current: a window
// class, "ClipBoard", "Notifications", or empty for a caption that is no
// source.
QString readerKindFor(const QString &sourceCaption);

// One pass over a source: walks the client's conversation windows (or looks
// at the clipboard), tells what arrived since the last pass from what was
// already seen and speaks it in the sender's voice.
class WindowReader
{
public:
    WindowReader(RunState &state, const Options &options, WindowSystem &windows, Clipboard &clipboard,
                 EventPump &pump, PickListModel &buddyList, QStringList &piecesToSpeak,
                 BuddyProfiles &profiles, BuddyVoices &voices, text::ChatDictionaries dictionaries,
                 SpokenMessages &messages);

    // kind: a conversation window class, "ClipBoard" or "Notifications".
    // Returns at once while another pass is running.
    void readSource(const QString &kind);

    // Where desktop notifications come from; none: they are not read.
    void setNotificationWatch(NotificationWatch *watch) { m_notifications.setWatch(watch); }
    // Desktop notifications are no longer the source: watching them ends.
    void stopNotifications() { m_notifications.stop(); }

private:
    struct Client;
    static const Client *clientFor(QStringView kind);
    void readSource(const SourceProfile &source);
    void readWindow(const Client &client, WindowHandle window, int senderPicture);
    // The first non-empty text of the window's conversation controls; empty
    // when they are all empty, nothing when the window has no such control.
    std::optional<QString> conversationText(const Client &client, WindowHandle window) const;
    // title: the window's; room: whether the window is a chat room's.
    void speakPieces(const QString &sender, const QString &title, bool room);
    // row: the clipboard's row in the buddy list.
    void readClipBoard(const QString &row);

    RunState &m_state;
    const Options &m_options;
    WindowSystem &m_windows;
    Clipboard &m_clipboard;
    EventPump &m_pump;
    PickListModel &m_buddyList;
    QStringList &m_piecesToSpeak;
    BuddyProfiles &m_profiles;
    BuddyVoices &m_voices;
    text::ChatDictionaries m_dictionaries;
    SpokenMessages &m_messages;
    ChatViewReader m_views;
    NotificationReader m_notifications;
};

} // namespace monitor
} // namespace vocalia

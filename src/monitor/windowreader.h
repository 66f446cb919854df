#pragma once

#include "base/windowsystem.h"
#include "monitor/chatprogramreader.h"
#include "monitor/chatviewreader.h"
#include "monitor/notificationreader.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vocalia {

class BuddyProfiles;
class BuddyVoices;
class Clipboard;
class EventPump;
struct SourceDescriptor;
struct WindowClient;
struct Options;
struct RunState;

namespace monitor {

class MessagePipeline;

// What the reader looks for when a source's caption is current: a window
// class, "ClipBoard", "Notifications", "ChatPrograms", or empty for a caption that is no
// source.
QString readerKindFor(const QString &sourceCaption);

// One pass over a source: walks the client's conversation windows (or looks
// at the clipboard), tells what arrived since the last pass from what was
// already seen and hands it to the message pipeline.
class WindowReader
{
public:
    // profiles: where the view clients' conversations are remembered;
    // voices: the senders' records and rows.
    WindowReader(RunState &state, const Options &options, WindowSystem &windows, Clipboard &clipboard,
                 EventPump &pump, QStringList &piecesToSpeak, BuddyProfiles &profiles, BuddyVoices &voices,
                 MessagePipeline &pipeline);

    // kind: a conversation window class, "ClipBoard" or "Notifications".
    // Returns at once while another pass is running. A light pass reads in
    // full all the same when the last full one is FullReadMs old: what a
    // lost announcement left unread is found by then.
    void readSource(const QString &kind, Pass pass = Pass::Full);
    static constexpr qint64 FullReadMs = 10000;

    // Milliseconds from any fixed start; by default the time since the
    // reader was made.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Where desktop notifications come from; none: they are not read.
    void setNotificationWatch(NotificationWatch *watch) { m_notifications.setWatch(watch); }
    // Desktop notifications are no longer the source: watching them ends.
    void stopNotifications() { m_notifications.stop(); }
    // "Any chat program": the watches that follow the programs, and the
    // reader of them.
    void addChatWatch(ChatWatch *watch) { m_chatPrograms.addWatch(watch); }
    ChatProgramReader &chatPrograms() { return m_chatPrograms; }
    const ChatProgramReader &chatPrograms() const { return m_chatPrograms; }
    // "Any chat program" is no longer the source: watching the programs ends.
    void stopChatPrograms() { m_chatPrograms.stop(); }

private:
    void readSource(const SourceDescriptor &source, Pass pass);
    qint64 now() const { return m_clock ? m_clock() : m_elapsed.elapsed(); }
    void readWindow(const WindowClient &client, WindowHandle window, const SourceDescriptor &source);
    // The first non-empty text of the window's conversation controls; empty
    // when they are all empty, nothing when the window has no such control.
    std::optional<QString> conversationText(const WindowClient &client, WindowHandle window) const;
    // row: the clipboard's row in the buddy list.
    void readClipBoard(const QString &row);

    RunState &m_state;
    const Options &m_options;
    WindowSystem &m_windows;
    Clipboard &m_clipboard;
    EventPump &m_pump;
    QStringList &m_piecesToSpeak;
    BuddyVoices &m_voices;
    MessagePipeline &m_pipeline;
    ChatViewReader m_views;
    NotificationReader m_notifications;
    ChatProgramReader m_chatPrograms;
    Clock m_clock;
    QElapsedTimer m_elapsed;
    std::optional<qint64> m_lastFullPass;
    // A pass is running.
    bool m_reading = false;
};

} // namespace monitor
} // namespace vocalia

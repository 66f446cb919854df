#pragma once

#include "base/chatwatch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vocalia {

class EventPump;
struct Options;
struct RunState;

namespace monitor {

class MessagePipeline;
class NotificationReader;
struct Message;

// Where a sender of "Any chat program" was last heard: the program and the
// conversation, for leaving either out.
struct ChatPlace
{
    QString program;
    QString conversation;

    bool operator==(const ChatPlace &) const = default;
};

// Reads the chat programs the user listed (Options::chatApps) through the
// watches that follow them (the accessibility bus, HexChat's own
// interface) and through their desktop notifications, a second ear for
// what a window does not show (a browser's background tab, a minimised
// window, a program with no accessible text). A message heard both ways is
// spoken once. The user's own lines, and the programs and conversations the
// user left out (Options::chatLeftOut), are not spoken.
class ChatProgramReader
{
public:
    // At most this many messages of one conversation are spoken in one
    // pass; the backlog rule says how many came beyond that.
    static constexpr int SpokenPerPass = 8;
    // A message heard one way is not spoken again when it comes the other
    // way within this time: a browser shows a background tab's rows only
    // when the tab is shown again, long after its notification.
    static constexpr qint64 BothWaysMs = 120000;
    // How many messages heard are remembered to tell them the other way.
    static constexpr qsizetype HeardKept = 200;

    ChatProgramReader(RunState &state, const Options &options, EventPump &pump, MessagePipeline &pipeline,
                      NotificationReader &notifications);

    // A watch to read; the reader does not own it. Its arrivals are read in
    // the passes while this is the source.
    void addWatch(ChatWatch *watch);
    // One pass: starts the watches (and notifications) if need be and
    // speaks what arrived since the last. source: the caption of the
    // source; senderPicture: the picture a sender met for the first time
    // gets.
    void read(const QString &source, int senderPicture);
    // The source is left (or the program closes): watching ends.
    void stop();

    // Where sender was last heard; nothing for a sender not heard.
    std::optional<ChatPlace> placeOf(const QString &sender) const;
    // Whether what place says is left out: the program, or the program's
    // conversation.
    static bool leftOut(const QStringList &leftOutList, const QString &program, const QString &conversation);
    // The stored form of a program or conversation left out.
    static QString leftOutEntry(const QString &program, const QString &conversation = {});

    // Milliseconds from any fixed start; by default the time since the
    // reader was made.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }

private:
    qint64 now() const { return m_clock ? m_clock() : m_elapsed.elapsed(); }
    void startWatching();
    void tellProgramsToRestart();
    // The messages one arrival holds (a growing log's may hold several).
    void messagesOf(const ChatArrival &arrival, const QString &source, int senderPicture,
                    QList<Message> &out);
    void notificationMessages(const QString &source, int senderPicture, QList<Message> &out);
    // Remembers a message heard one way; false when it was heard the other
    // way a moment ago.
    bool firstHearing(const QString &text, bool fromNotification);
    bool ownLine(const QString &sender, bool markedOwn) const;
    void speak(QList<Message> messages);

    RunState &m_state;
    const Options &m_options;
    EventPump &m_pump;
    MessagePipeline &m_pipeline;
    NotificationReader &m_notifications;
    QList<ChatWatch *> m_watches;
    bool m_watching = false;
    QStringList m_followed;

    struct Heard
    {
        QString text;
        bool fromNotification;
        qint64 atMs;
    };
    QList<Heard> m_heard; // newest last
    // The sender of a growing log's last line, by conversation: a line
    // that goes on from it is said in that voice.
    QHash<QString, QString> m_lastSender;
    QHash<QString, ChatPlace> m_places;
    QStringList m_toldRestart;
    Clock m_clock;
    QElapsedTimer m_elapsed;
};

} // namespace monitor
} // namespace vocalia

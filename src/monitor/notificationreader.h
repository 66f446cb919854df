#pragma once

#include "base/notificationwatch.h"
#include "text/yieldhooks.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vocalia {

class EventPump;
struct Options;
struct RunState;

namespace monitor {

class MessagePipeline;

// A notification as it is spoken: its sender (the summary, else the
// program's name, cut to NotificationReader::SenderLength) and its body as
// plain text, without the link to the site a browser puts before a page's
// text.
struct NotificationMessage
{
    QString sender;
    QString message;
    QString app;
};

// Reads the desktop notifications of the chat programs the user listed: the
// summary names the sender, who joins the buddy list and speaks the body in
// their own voice. A notification is spoken once however often a program
// repeats or replaces it, and a flood is cut down to what can be heard.
class NotificationReader
{
public:
    // At most this many notifications are spoken in one pass; the rest of
    // that pass are dropped. With the backlog rule on, a pass with more than
    // it allows says how many came and speaks only the newest few.
    static constexpr int SpokenPerPass = 8;
    // The same notification again within this time is not spoken again.
    static constexpr int RepeatMs = 3000;
    // The longest sender name kept (the summary is free text).
    static constexpr int SenderLength = 100;

    NotificationReader(RunState &state, const Options &options, EventPump &pump, MessagePipeline &pipeline);

    // No watch: nothing is read.
    void setWatch(NotificationWatch *watch) { m_watch = watch; }
    // One pass: starts watching if need be and speaks what arrived since the
    // last. What arrives while a stop is pending is dropped, so that nothing
    // stale is spoken once reading goes on.
    // source: the caption of the source; senderPicture: the picture of the
    // row a sender met for the first time gets.
    void read(const QString &source, int senderPicture);
    // What the programs named in apps (any letter case) posted since the
    // last call, each notification once, for a reader that speaks them
    // itself; starts watching if need be. Nothing while a stop is pending.
    QList<NotificationMessage> takeHeard(const QStringList &apps);
    // The source is left (or the program closes): watching ends.
    void stop();

private:
    static bool listedApp(const QStringList &apps, const QString &appName);
    // Remembers the notification; false when it was heard already.
    bool firstHearing(const DesktopNotification &notification);
    void noteFlood();

    RunState &m_state;
    const Options &m_options;
    EventPump &m_pump;
    MessagePipeline &m_pipeline;
    NotificationWatch *m_watch = nullptr;

    struct Heard
    {
        QString text;
        qint64 atMs;
    };
    QList<Heard> m_heard; // newest last
    QElapsedTimer m_clock;
    bool m_floodNoted = false;
};

// A notification body as plain text: the markup tags cut out and the
// character references of the markup (&amp; &lt; &gt; &quot; &apos; and
// numeric ones) turned back into their characters.
QString notificationBodyText(const QString &body, const text::YieldHooks &hooks);

// What of a notification is spoken; nothing when its sender or its text is
// empty.
std::optional<NotificationMessage> notificationMessage(const DesktopNotification &notification,
                                                       const text::YieldHooks &hooks);

} // namespace monitor
} // namespace vocalia

#pragma once

#include "base/notificationqueue.h"
#include "base/notificationwatch.h"

namespace vocalia::test {

// Desktop notifications posted by the test. Like the session bus, it hands
// over only what was posted while watching, through the same bounded queue
// the real watch uses.
class ScriptedNotifications : public NotificationWatch
{
public:
    void post(const QString &appName, const QString &summary, const QString &body, std::uint32_t replaces = 0)
    {
        if (!watching)
            return;
        queue.push({appName, summary, body, replaces});
        if (tellsArrival)
            tellArrival();
    }

    void startWatching() override { watching = true; }
    void stopWatching() override
    {
        watching = false;
        queue.clear();
    }
    QList<DesktopNotification> takeNotifications() override { return queue.take(); }

    bool watching = false;
    // Whether a post is announced at once, as the real watch does.
    bool tellsArrival = false;
    NotificationQueue queue;
};

} // namespace vocalia::test

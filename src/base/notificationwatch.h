#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace vocalia {

// One desktop notification as a program posted it.
struct DesktopNotification
{
    QString appName;
    QString summary;
    QString body;               // may hold the notification markup
    std::uint32_t replaces = 0; // the notification it replaces; 0 for none

    bool operator==(const DesktopNotification &) const = default;
};

// The desktop notifications other programs post, watched while the program
// reads them as its source.
class NotificationWatch
{
public:
    virtual ~NotificationWatch() = default;

    // Begins watching, if not watching already. Failing to is logged, once.
    virtual void startWatching() = 0;
    // Stops watching and forgets what was not taken.
    virtual void stopWatching() = 0;
    // The notifications posted since the last call, oldest first.
    virtual QList<DesktopNotification> takeNotifications() = 0;

    // Called from the event loop when notifications are waiting, so that
    // they are read at once rather than at the next poll.
    void setArrivalHandler(std::function<void()> handler) { m_arrived = std::move(handler); }

protected:
    void tellArrival() const
    {
        if (m_arrived)
            m_arrived();
    }

private:
    std::function<void()> m_arrived;
};

} // namespace vocalia

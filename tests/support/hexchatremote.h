#pragma once

#include <QDBusConnection>
#include <QString>

namespace vocalia::test {

// HexChat's user, as far as a test needs one: a client of HexChat's D-Bus
// interface on a bus connection of its own, which runs commands in a tab
// as if they had been typed there ("say hello", "me waves").
class HexChatRemote
{
public:
    HexChatRemote() = default;
    ~HexChatRemote();
    HexChatRemote(const HexChatRemote &) = delete;
    HexChatRemote &operator=(const HexChatRemote &) = delete;

    // Connects to the bus at busAddress and registers with the HexChat on
    // it; false when HexChat is not there or did not take the client.
    bool connect(const QString &busAddress);
    // Runs command (without its slash) in the tab of channel (or of a
    // private partner); false when there is no such tab or HexChat did not
    // answer.
    bool command(const QString &channel, const QString &command);
    // The connection, for sending what HexChat would not.
    QDBusConnection bus() const { return m_bus; }

private:
    QDBusConnection m_bus{QString()};
    QString m_connectionName;
    QString m_owner;
    QString m_path;
};

} // namespace vocalia::test

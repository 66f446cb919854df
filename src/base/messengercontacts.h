#pragma once

#include <QString>

#include <optional>

namespace vocalia {

// The MSN Messenger client's contact list, reached through its automation
// interface while the client runs.
class MessengerContacts
{
public:
    virtual ~MessengerContacts() = default;

    // Connects to the running client; false when it cannot be reached (not
    // running, not logged in, no automation on this desktop).
    virtual bool connectToClient() = 0;
    // After a successful connectToClient(): the number of contacts and the display
    // name of contact index (from 0); no name when that call fails.
    virtual int count() const = 0;
    virtual std::optional<QString> friendlyName(int index) const = 0;
};

} // namespace vocalia

#pragma once

#include "base/messengercontacts.h"

namespace vocalia {

// An MSN Messenger that cannot be reached: what the program sees until it
// can talk to a messenger's automation interface on this system. connectToClient()
// fails, so the MSN source reports that the client is not loaded.
class NoMessengerContacts : public MessengerContacts
{
public:
    bool connectToClient() override { return false; }
    int count() const override { return 0; }
    std::optional<QString> friendlyName(int) const override { return std::nullopt; }
};

} // namespace vocalia

#pragma once

#include "buddies/messengercontacts.h"

#include <QDBusConnection>

namespace vocalia {

// The messenger's automation object ("Messenger.UIAutomation.1") as a
// service on the session D-Bus. A messaging client that offers its contacts
// to Vocalia owns this name and answers these methods:
//
//   bus name   Messenger.UIAutomation1   (D-Bus name parts cannot begin with
//                                         a digit, so the version joins the
//                                         last part)
//   object     /Messenger/UIAutomation1
//   interface  Messenger.UIAutomation1
//   MyContactsCount() -> i                   the number of contacts
//   MyContactFriendlyName(i index) -> s      display name of contact index
//                                            (from 0); an error past the end
//
// The service is never started on demand: no client running means Create()
// fails. Every call gives up after a second, so a hung client cannot stall
// the program.
namespace messengerbus {
inline constexpr char16_t ServiceName[] = u"Messenger.UIAutomation1";
inline constexpr char16_t ObjectPath[] = u"/Messenger/UIAutomation1";
inline constexpr char16_t Interface[] = u"Messenger.UIAutomation1";
inline constexpr int CallTimeoutMs = 1000;
} // namespace messengerbus

class DbusMessengerContacts : public MessengerContacts
{
public:
    // Uses the session bus unless told otherwise (tests hand in their own).
    explicit DbusMessengerContacts(QDBusConnection bus = QDBusConnection::sessionBus());

    bool Create() override;
    int Count() const override;
    std::optional<QString> FriendlyName(int index) const override;

private:
    QDBusConnection m_bus;
    bool m_created = false;
};

} // namespace vocalia

#pragma once

#include "base/messengercontacts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>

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
// The service is never started on demand: no client running means
// connectToClient() fails. Every call gives up after a second, and a whole
// listing (connectToClient(), count() and the names after it) after two: the
// buddy list is filled on the GUI thread, and a messenger that hangs after
// giving the count must not freeze it for a second per contact. Once a
// listing runs out of time, or a call gets no answer, the names left are not
// asked for; the log says once per listing that the messenger does not
// answer.
namespace messengerbus {
inline constexpr char16_t ServiceName[] = u"Messenger.UIAutomation1";
inline constexpr char16_t ObjectPath[] = u"/Messenger/UIAutomation1";
inline constexpr char16_t Interface[] = u"Messenger.UIAutomation1";
inline constexpr int CallTimeoutMs = 1000;
inline constexpr int ListingTimeoutMs = 2000;
} // namespace messengerbus

class DbusMessengerContacts : public MessengerContacts
{
public:
    // Uses the session bus unless told otherwise (tests hand in their own).
    explicit DbusMessengerContacts(QDBusConnection bus = QDBusConnection::sessionBus());

    bool connectToClient() override;
    int count() const override;
    std::optional<QString> friendlyName(int index) const override;

private:
    // A call of the listing: nothing when the listing has given up.
    std::optional<QDBusMessage> call(const QString &method, const QVariantList &arguments = {}) const;
    void giveUp() const;

    QDBusConnection m_bus;
    bool m_created = false;
    // The listing's own time and whether it has given up; reading the
    // contacts changes nothing the interface shows.
    mutable QDeadlineTimer m_listing;
    mutable bool m_gaveUp = false;
    mutable int m_namesRead = 0;
    mutable int m_count = 0;
};

} // namespace vocalia

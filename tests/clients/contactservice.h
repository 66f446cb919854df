#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QStringList>

namespace vocalia::clients {

// The MSN-style client's contact list on the session bus, under the name,
// object and interface Vocalia looks for (DbusMessengerContacts).
class ContactService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Messenger.UIAutomation1")
public:
    void SetContacts(const QStringList &names) { m_names = names; }
    // An error text, empty on success.
    QString SignIn();
    QString SignOut();

public Q_SLOTS:
    int MyContactsCount() const;
    QString MyContactFriendlyName(int index, const QDBusMessage &message) const;

private:
    QStringList m_names;
    bool m_signedIn = false;
};

} // namespace vocalia::clients

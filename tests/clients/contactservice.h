#pragma once

#include <QDBusMessage>
#include <QList>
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
    void setContacts(const QStringList &names) { m_names = names; }
    // An error text, empty on success.
    QString signIn();
    QString signOut();
    // How names are answered from now on: at once (delayMs 0), each after
    // delayMs, or never (delayMs < 0; the count is still answered).
    void setNameDelay(int delayMs);
    // How many names were asked for since the last call.
    int takeNamesAsked();

public Q_SLOTS:
    int MyContactsCount() const;
    QString MyContactFriendlyName(int index, const QDBusMessage &message);

private:
    QStringList m_names;
    bool m_signedIn = false;
    int m_nameDelayMs = 0;
    int m_namesAsked = 0;
    QList<QDBusMessage> m_unanswered;
};

} // namespace vocalia::clients

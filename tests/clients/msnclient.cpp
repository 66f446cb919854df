// An MSN-style messaging client for the end-to-end tests: conversation
// windows driven through commands on standard input (see conversationset.h)
// and the contact list offered on the session bus (see
// src/platform/dbusmessengercontacts.h), plus
//   contacts NAME...  the contact list
//   signin / signout  the contact service appears on / leaves the bus
//   namedelay MS      names are answered MS milliseconds late from now on;
//                     never when MS is "never" (the count still is)
//   namesasked        answered "ok N": the names asked for since the last
//                     time
//   quit
#include "clientwindow.h"
#include "commandchannel.h"
#include "contactservice.h"
#include "conversationset.h"

#include <QApplication>

using namespace vocalia::clients;

int main(int argc, char *argv[])
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("msnclient"));
    // Only the driving test ends the client, not its last window closing.
    QApplication::setQuitOnLastWindowClosed(false);

    ConversationSet conversations(ConversationSet::Client::Msn);
    ContactService contacts;
    CommandChannel channel;
    QObject::connect(&channel, &CommandChannel::command, [&](const QStringList &fields) {
        const QString verb = fields.value(0);
        if (verb == QLatin1String("quit")) {
            CommandChannel::reply(QStringLiteral("ok"));
            QApplication::quit();
            return;
        }
        if (verb == QLatin1String("contacts")) {
            contacts.setContacts(fields.mid(1));
            CommandChannel::reply(QStringLiteral("ok"));
            return;
        }
        if (verb == QLatin1String("namedelay")) {
            const QString delay = fields.value(1);
            contacts.setNameDelay(delay == QLatin1String("never") ? -1 : delay.toInt());
            CommandChannel::reply(QStringLiteral("ok"));
            return;
        }
        if (verb == QLatin1String("namesasked")) {
            CommandChannel::reply(QStringLiteral("ok %1").arg(contacts.takeNamesAsked()));
            return;
        }
        if (verb == QLatin1String("signin") || verb == QLatin1String("signout")) {
            const QString error = verb == QLatin1String("signin") ? contacts.signIn() : contacts.signOut();
            CommandChannel::reply(error.isEmpty() ? QStringLiteral("ok") : QStringLiteral("error: ") + error);
            return;
        }
        const QString answer = conversations.handle(fields);
        CommandChannel::reply(answer.isEmpty() ? QStringLiteral("error: unknown command ") + verb : answer);
    });
    CommandChannel::reply(QStringLiteral("ready"));
    return app.exec();
}

// An MSN-style messaging client for the end-to-end tests: conversation
// windows driven through commands on standard input (see conversationset.h)
// and the contact list offered on the session bus (see
// src/platform/dbusmessengercontacts.h), plus
//   contacts NAME...  the contact list
//   signin / signout  the contact service appears on / leaves the bus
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

    ConversationSet conversations(ConversationSet::Client::Msn);
    ContactService contacts;
    CommandChannel channel;
    QObject::connect(&channel, &CommandChannel::command, [&](const QStringList &fields) {
        const QString verb = fields.value(0);
        if (verb == QLatin1String("quit")) {
            CommandChannel::Reply(QStringLiteral("ok"));
            QApplication::quit();
            return;
        }
        if (verb == QLatin1String("contacts")) {
            contacts.SetContacts(fields.mid(1));
            CommandChannel::Reply(QStringLiteral("ok"));
            return;
        }
        if (verb == QLatin1String("signin") || verb == QLatin1String("signout")) {
            const QString error = verb == QLatin1String("signin") ? contacts.SignIn() : contacts.SignOut();
            CommandChannel::Reply(error.isEmpty() ? QStringLiteral("ok") : QStringLiteral("error: ") + error);
            return;
        }
        const QString answer = conversations.Handle(fields);
        CommandChannel::Reply(answer.isEmpty() ? QStringLiteral("error: unknown command ") + verb : answer);
    });
    CommandChannel::Reply(QStringLiteral("ready"));
    return app.exec();
}

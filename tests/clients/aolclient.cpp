// An AOL-style messaging client for the end-to-end tests: a buddy list
// window, one-to-one message windows and chat-room windows, driven through
// commands on standard input (see conversationset.h), plus
//   buddylist ME LINE...  the buddy list window of screen name ME; a line
//                         with "(", "/" and ")" is a group heading, the
//                         lines after it its buddies
//   quit
#include "clientwindow.h"
#include "commandchannel.h"
#include "conversationset.h"

#include <QApplication>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

using namespace vocalia::clients;

namespace {

std::unique_ptr<QWidget> buddyListWindow(const QString &me, const QStringList &lines)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(me + QStringLiteral("'s Buddy List Window"));
    auto *tabs = new QTabWidget(window.get());
    auto *tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    QTreeWidgetItem *group = nullptr;
    for (const QString &line : lines) {
        const bool heading = line.contains(QLatin1Char('(')) && line.contains(QLatin1Char('/')) &&
                             line.contains(QLatin1Char(')'));
        if (heading || !group) {
            group = new QTreeWidgetItem(tree, {line});
            group->setExpanded(true);
        } else {
            new QTreeWidgetItem(group, {line});
        }
    }
    tree->expandAll();
    tabs->addTab(tree, QStringLiteral("Online"));
    tabs->addTab(new QWidget, QStringLiteral("List Setup"));
    auto *layout = new QVBoxLayout(window.get());
    layout->addWidget(tabs);
    window->resize(220, 420);
    window->move(20, 40);
    setWindowClass(window.get(), QStringLiteral("_Oscar_BuddyListWin"));
    window->show();
    return window;
}

} // namespace

int main(int argc, char *argv[])
{
    // Readable from outside whatever the desktop's accessibility setting.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("aolclient"));
    // Only the driving test ends the client, not its last window closing.
    QApplication::setQuitOnLastWindowClosed(false);

    ConversationSet conversations(ConversationSet::Client::Aol);
    std::unique_ptr<QWidget> buddyList;
    CommandChannel channel;
    QObject::connect(&channel, &CommandChannel::command, [&](const QStringList &fields) {
        const QString verb = fields.value(0);
        if (verb == QLatin1String("quit")) {
            CommandChannel::reply(QStringLiteral("ok"));
            QApplication::quit();
            return;
        }
        if (verb == QLatin1String("buddylist")) {
            buddyList = buddyListWindow(fields.value(1), fields.mid(2));
            QApplication::processEvents();
            CommandChannel::reply(QStringLiteral("ok"));
            return;
        }
        const QString answer = conversations.handle(fields);
        CommandChannel::reply(answer.isEmpty() ? QStringLiteral("error: unknown command ") + verb : answer);
    });
    CommandChannel::reply(QStringLiteral("ready"));
    return app.exec();
}

#include "conversationset.h"

#include <QCoreApplication>

namespace vocalia::clients {

ClientWindow *ConversationSet::find(const QString &name) const
{
    const auto it = m_windows.find(name);
    return it == m_windows.end() ? nullptr : it->get();
}

QString ConversationSet::open(const QString &name, const QString &kind)
{
    if (find(name))
        return QStringLiteral("error: %1 is already open").arg(name);
    std::shared_ptr<ClientWindow> window;
    if (m_client == Client::Msn)
        window = std::make_shared<ClientWindow>(ClientWindow::Form::Msn, QStringLiteral("IMWindowClass"),
                                                name + QStringLiteral(" - Conversation"));
    else if (kind == QLatin1String("chat"))
        window = std::make_shared<ClientWindow>(ClientWindow::Form::AolChat, QStringLiteral("AIM_ChatWnd"),
                                                name + QStringLiteral(" - Chat Room"));
    else if (kind == QLatin1String("browser"))
        window = std::make_shared<ClientWindow>(ClientWindow::Form::AolMessage, QStringLiteral("WebBrowser"),
                                                name + QStringLiteral(" - Instant Message"));
    else
        window = std::make_shared<ClientWindow>(
            ClientWindow::Form::AolMessage, QStringLiteral("AIM_IMessage"),
            name + QStringLiteral(" - Instant Message"),
            kind == QLatin1String("typingfirst") ? ClientWindow::Layout::TypingLineFirst
                                                 : ClientWindow::Layout::ConversationFirst);
    // Cascade, so that screenshots show each window.
    const int n = static_cast<int>(m_windows.size());
    window->move(460 + 40 * (n % 8), 40 + 60 * (n % 8));
    window->show();
    m_windows.insert(name, window);
    return QStringLiteral("ok");
}

QString ConversationSet::handle(const QStringList &fields)
{
    const QString verb = fields.value(0);
    const QString name = fields.value(1);
    if (verb == QLatin1String("open"))
        return open(name, fields.value(2));
    static const QStringList verbs = {
        QStringLiteral("say"),    QStringLiteral("show"),  QStringLiteral("clear"), QStringLiteral("text"),
        QStringLiteral("title"),  QStringLiteral("raise"), QStringLiteral("close"), QStringLiteral("type"),
        QStringLiteral("insert"), QStringLiteral("append")};
    if (!verbs.contains(verb))
        return QString();
    ClientWindow *window = find(name);
    if (!window)
        return QStringLiteral("error: no window %1").arg(name);
    if (verb == QLatin1String("say"))
        window->say(fields.value(2), fields.value(3));
    else if (verb == QLatin1String("show"))
        window->showLine(fields.value(2));
    else if (verb == QLatin1String("clear"))
        window->clear();
    else if (verb == QLatin1String("text"))
        window->setRawText(fields.value(2));
    else if (verb == QLatin1String("append"))
        window->appendRawText(fields.value(2));
    else if (verb == QLatin1String("title"))
        window->setWindowTitle(fields.value(2));
    else if (verb == QLatin1String("type"))
        window->type(fields.value(2));
    else if (verb == QLatin1String("insert"))
        window->insertLine(fields.value(2));
    else if (verb == QLatin1String("raise")) {
        // Mapped again, it lands on top even without a window manager.
        window->hide();
        window->show();
        window->raise();
    } else
        m_windows.remove(name);
    // Let the change reach the X server and the accessibility bus before
    // the test hears "ok".
    QCoreApplication::processEvents();
    return QStringLiteral("ok");
}

} // namespace vocalia::clients

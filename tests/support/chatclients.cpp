#include "support/chatclients.h"

namespace vocalia::test {

WindowHandle ChatClients::OpenAolBuddyList(const QString &me, const QStringList &lines)
{
    const WindowHandle window = m_desktop.AddWindow(QStringLiteral("_Oscar_BuddyListWin"),
                                                    me + QStringLiteral("'s Buddy List Window"));
    const WindowHandle tabs = m_desktop.AddChild(window, QStringLiteral("_Oscar_TabGroup"));
    m_desktop.AddListBox(tabs, QStringLiteral("_Oscar_Tree"), QStringList{QStringLiteral("Online")} + lines);
    return window;
}

QString ChatClients::TitleFor(ClientKind kind, const QString &name)
{
    switch (kind) {
    case ClientKind::AolIm:
        return name + QStringLiteral(" - Instant Message");
    case ClientKind::AolChat:
        return name + QStringLiteral(" - Chat Room");
    case ClientKind::Msn:
        return name + QStringLiteral(" - Conversation");
    }
    return name;
}

QString ChatClients::TextClassFor(ClientKind kind, const QString &msnTextClass)
{
    return kind == ClientKind::Msn ? msnTextClass : QStringLiteral("WndAte32Class");
}

QString ChatClients::SourceFor(ClientKind kind)
{
    switch (kind) {
    case ClientKind::AolIm:
        return QStringLiteral("AOL IM");
    case ClientKind::AolChat:
        return QStringLiteral("AOL IM - Chat");
    case ClientKind::Msn:
        return QStringLiteral("MSN");
    }
    return QString();
}

Conversation ChatClients::Open(ClientKind kind, const QString &name)
{
    static const char *const classes[] = {"AIM_IMessage", "AIM_ChatWnd", "IMWindowClass"};
    Conversation conversation;
    conversation.kind = kind;
    conversation.window =
        m_desktop.AddWindow(QString::fromLatin1(classes[static_cast<int>(kind)]), TitleFor(kind, name));
    conversation.control =
        m_desktop.AddChild(conversation.window, TextClassFor(kind, m_msnTextClass),
                           kind == ClientKind::Msn ? QString() : QStringLiteral("AteWindow"));
    return conversation;
}

void ChatClients::Say(Conversation &conversation, const QString &from, const QString &text)
{
    if (conversation.kind == ClientKind::Msn)
        Show(conversation, from + QStringLiteral(" says:\r\n") + text + QStringLiteral("\r\n"));
    else
        Show(conversation, QStringLiteral("<B>") + from + QStringLiteral("</B>: ") + text);
}

void ChatClients::Show(Conversation &conversation, const QString &line)
{
    conversation.lines << line;
    m_desktop.SetText(conversation.control, Render(conversation));
}

QString ChatClients::Render(const Conversation &conversation)
{
    switch (conversation.kind) {
    case ClientKind::AolIm:
        return QStringLiteral("<HTML><BODY><FONT>") + conversation.lines.join(QStringLiteral("<BR>")) +
               QStringLiteral("</FONT></BODY></HTML>");
    case ClientKind::AolChat:
        return QStringLiteral("<HTML><BODY>") + conversation.lines.join(QStringLiteral("<BR>")) +
               QStringLiteral("</BODY></HTML>");
    case ClientKind::Msn:
        return conversation.lines.join(QString());
    }
    return QString();
}

} // namespace vocalia::test

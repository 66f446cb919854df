/*
 * Builds imitation chat windows on a MemoryDesktop and keeps their text up to date. open() makes
 * the window and its text control; say() words a message the way the client would and hands it to
 * show(), which stores the line and writes the whole conversation to the control again through
 * render(). The caller keeps the Conversation and passes it to each later call.
 */
#include "support/chatclients.h"

namespace vocalia::test {

WindowHandle ChatClients::openAolBuddyList(const QString &me, const QStringList &lines)
{
    const WindowHandle window = m_desktop.addWindow(QStringLiteral("_Oscar_BuddyListWin"),
                                                    me + QStringLiteral("'s Buddy List Window"));
    const WindowHandle tabs = m_desktop.addChild(window, QStringLiteral("_Oscar_TabGroup"));
    m_desktop.addListBox(tabs, QStringLiteral("_Oscar_Tree"), QStringList{QStringLiteral("Online")} + lines);
    return window;
}

QString ChatClients::titleFor(ClientKind kind, const QString &name)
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

QString ChatClients::textClassFor(ClientKind kind, const QString &msnTextClass)
{
    return kind == ClientKind::Msn ? msnTextClass : QStringLiteral("WndAte32Class");
}

QString ChatClients::sourceFor(ClientKind kind)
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

Conversation ChatClients::open(ClientKind kind, const QString &name)
{
    // Indexed by the value of ClientKind, so the order here must follow the enum.
    static const char *const classes[] = {"AIM_IMessage", "AIM_ChatWnd", "IMWindowClass"};
    Conversation conversation;
    conversation.kind = kind;
    conversation.window =
        m_desktop.addWindow(QString::fromLatin1(classes[static_cast<int>(kind)]), titleFor(kind, name));
    // The AOL controls carry a window text of their own, while the MSN control starts with none.
    conversation.control =
        m_desktop.addChild(conversation.window, textClassFor(kind, m_msnTextClass),
                           kind == ClientKind::Msn ? QString() : QStringLiteral("AteWindow"));
    return conversation;
}

void ChatClients::say(Conversation &conversation, const QString &from, const QString &text)
{
    // "hi" from Bob becomes "Bob says:", a line break, "hi" and a line break for MSN, and
    // "<B>Bob</B>: hi" for AOL.
    if (conversation.kind == ClientKind::Msn)
        show(conversation, from + QStringLiteral(" says:\r\n") + text + QStringLiteral("\r\n"));
    else
        show(conversation, QStringLiteral("<B>") + from + QStringLiteral("</B>: ") + text);
}

void ChatClients::show(Conversation &conversation, const QString &line)
{
    conversation.lines << line;
    // The control's text is replaced, not extended, because the closing HTML tags must stay behind
    // the newest line.
    m_desktop.setText(conversation.control, render(conversation));
}

QString ChatClients::render(const Conversation &conversation)
{
    switch (conversation.kind) {
    case ClientKind::AolIm:
        return QStringLiteral("<HTML><BODY><FONT>") + conversation.lines.join(QStringLiteral("<BR>")) +
               QStringLiteral("</FONT></BODY></HTML>");
    case ClientKind::AolChat:
        return QStringLiteral("<HTML><BODY>") + conversation.lines.join(QStringLiteral("<BR>")) +
               QStringLiteral("</BODY></HTML>");
    case ClientKind::Msn:
        // Nothing is put between MSN lines since say() already ends them with CR LF. A line given
        // straight to show() has to bring its own line end.
        return conversation.lines.join(QString());
    }
    return QString();
}

} // namespace vocalia::test

#include "idlechatclients.h"

#include "platform/x11/x11windowsystem.h"
#include "sources/sourcelist.h"
#include "support/desktopsession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

namespace vocalia::test {

using Kind = RealChatClient::Kind;

IdleChatClients::IdleChatClients(DesktopSession &session) : m_session(session) {}

IdleChatClients::~IdleChatClients()
{
    m_pidgin.stop();
    m_konversation.stop();
    m_windowManager.terminate();
    if (!m_windowManager.waitForFinished(5000))
        m_windowManager.kill();
    m_windowManager.waitForFinished(5000);
}

QString IdleChatClients::startWindowManager()
{
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("wmctrl")).isEmpty())
        return QStringLiteral("needs openbox and wmctrl");
    m_windowManager.setProcessEnvironment(m_session.environment());
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.setStandardErrorFile(QProcess::nullDevice());
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_windowManager.waitForStarted())
        return QStringLiteral("openbox does not start");
    const QDeadlineTimer deadline(60000);
    while (m_windowManager.state() == QProcess::Running && !deadline.hasExpired()) {
        QProcess wmctrl;
        wmctrl.setProcessEnvironment(m_session.environment());
        wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-m")});
        if (wmctrl.waitForFinished(10000) && wmctrl.readAllStandardOutput().contains("Openbox"))
            return QString();
        QThread::msleep(100);
    }
    return QStringLiteral("openbox does not manage the desktop");
}

QStringList IdleChatClients::channelsOf(Kind kind)
{
    const QString prefix = kind == Kind::Pidgin ? QStringLiteral("#pidgin") : QStringLiteral("#konv");
    QStringList channels;
    for (int i = 1; i <= Conversations; ++i)
        channels << prefix + QString::number(i);
    return channels;
}

QString IdleChatClients::nickOf(Kind kind)
{
    return kind == Kind::Pidgin ? QStringLiteral("alice") : QStringLiteral("carol");
}

RealChatClient &IdleChatClients::client(Kind kind)
{
    return kind == Kind::Pidgin ? m_pidgin : m_konversation;
}

QString IdleChatClients::start()
{
    if (IrcServer::missing() || RealChatClient::missing(Kind::Pidgin) ||
        RealChatClient::missing(Kind::Konversation))
        return QStringLiteral("needs ngircd, pidgin and konversation");
    if (m_windows)
        return QString();
    if (const QString failure = startWindowManager(); !failure.isEmpty())
        return failure;
    if (const QString failure = m_irc.start(); !failure.isEmpty())
        return QStringLiteral("the IRC server: ") + failure;
    if (!m_bot.connectAs(m_irc.port(), QStringLiteral("buddy")))
        return QStringLiteral("the buddy cannot sign in");
    for (const Kind kind : {Kind::Pidgin, Kind::Konversation}) {
        for (const QString &channel : channelsOf(kind)) {
            if (!m_bot.join(channel))
                return QStringLiteral("the buddy cannot join ") + channel;
        }
    }
    // Konversation, a Qt 5 program, joins the accessibility bus reliably
    // only when it starts before the bus does; it is started again when it
    // missed it, as its users would.
    for (const Kind kind : {Kind::Konversation, Kind::Pidgin}) {
        if (!client(kind).start(nickOf(kind), m_irc.port(), channelsOf(kind), m_session.environment()))
            return client(kind).windowClass() + QStringLiteral(" does not start");
    }
    if (!m_session.turnAccessibilityOn())
        return QStringLiteral("the accessibility bus does not answer");
    m_windows = std::make_unique<X11WindowSystem>(clientWindows());
    if (!readable(Kind::Pidgin))
        return QStringLiteral("Pidgin's conversations never appeared on the accessibility bus");
    for (int attempt = 1; !readable(Kind::Konversation); ++attempt) {
        if (attempt == 3)
            return QStringLiteral("Konversation's conversations never appeared on the accessibility bus");
        m_konversation.stop();
        const QDeadlineTimer gone(30000);
        while (
            m_bot.waitForMember(channelsOf(Kind::Konversation).first(), nickOf(Kind::Konversation), 1000) &&
            !gone.hasExpired())
            QThread::msleep(100);
        if (!m_konversation.start(nickOf(Kind::Konversation), m_irc.port(), channelsOf(Kind::Konversation),
                                  m_session.environment()))
            return QStringLiteral("Konversation does not start again");
    }
    return QString();
}

bool IdleChatClients::readable(Kind kind)
{
    RealChatClient &c = client(kind);
    for (const QString &channel : channelsOf(kind)) {
        if (!c.running() || !m_bot.waitForMember(channel, nickOf(kind), 60000))
            return false;
    }
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        qsizetype views = 0;
        for (WindowHandle w = m_windows->findWindow(c.windowClass()); w != NoWindow;
             w = m_windows->nextWindow(w))
            views += m_windows->conversationViews(w).size();
        if (views >= Conversations)
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(100);
    }
    return false;
}

} // namespace vocalia::test

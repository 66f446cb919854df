#pragma once

#include "platform/x11/x11windowsystem.h"
#include "sources/sourcelist.h"
#include "support/desktopsession.h"

#include <QtTest>

#include <memory>

namespace vocalia::test {

inline const QString AolClient = QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient");
inline const QString MsnClient = QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-msnclient");

// What the X11 window system's tests share: the imitation AOL and MSN
// clients on a desktop of their own, the window system reading them, and
// ways to find and read their windows.
class X11Clients
{
protected:
    void startClients()
    {
        if (!m_session.startForTest())
            return;
        QVERIFY(m_aol.start(AolClient, m_session.environment()));
        QVERIFY(m_msn.start(MsnClient, m_session.environment()));
        m_x11 = std::make_unique<X11WindowSystem>(clientWindows(), QByteArray(), 400);
        m_windows = m_x11.get();
        QVERIFY(m_x11->connected());
    }
    void stopClients()
    {
        m_aol.stop();
        m_msn.stop();
    }

    QStringList topTitles() const
    {
        QStringList titles;
        for (WindowHandle top = firstWindow(); top != NoWindow; top = m_windows->nextWindow(top))
            titles << m_windows->windowTitle(top, 255);
        return titles;
    }
    WindowHandle firstWindow() const
    {
        for (const char *cls : {"IMWindowClass", "AIM_ChatWnd", "AIM_IMessage", "_Oscar_BuddyListWin"}) {
            // The topmost of all is the one no other window of these is above.
            const WindowHandle w = m_windows->findWindow(QString::fromLatin1(cls));
            if (w == NoWindow)
                continue;
            bool below = false;
            for (const char *other :
                 {"IMWindowClass", "AIM_ChatWnd", "AIM_IMessage", "_Oscar_BuddyListWin"}) {
                for (WindowHandle o = m_windows->findWindow(QString::fromLatin1(other)); o != NoWindow;
                     o = m_windows->nextWindow(o)) {
                    if (o == w && QString::fromLatin1(other) != QString::fromLatin1(cls))
                        below = true;
                }
            }
            if (!below)
                return w;
        }
        return NoWindow;
    }
    WindowHandle windowTitled(const QString &name) const
    {
        for (const char *cls : {"AIM_IMessage", "AIM_ChatWnd", "IMWindowClass"}) {
            for (WindowHandle w = m_windows->findWindow(QString::fromLatin1(cls)); w != NoWindow;
                 w = m_windows->nextWindow(w)) {
                if (m_windows->windowTitle(w, 255).startsWith(name + " - "))
                    return w;
            }
        }
        return NoWindow;
    }
    // Any window with that title, whatever its class.
    WindowHandle windowTitledExactly(const QString &title) const
    {
        for (const char *cls : {"AIM_IMessage", "AIM_ChatWnd", "IMWindowClass", "WebBrowser"}) {
            for (WindowHandle w = m_windows->findWindow(QString::fromLatin1(cls)); w != NoWindow;
                 w = m_windows->nextWindow(w)) {
                if (m_windows->windowTitle(w, 255) == title)
                    return w;
            }
        }
        return NoWindow;
    }
    QString readConversation(WindowHandle window, const QString &controlClass, const QString &title) const
    {
        WindowHandle c = m_windows->findChildWindow(window, controlClass, title);
        for (int i = 0; c != NoWindow && i < 20; ++i, c = m_windows->nextWindow(c)) {
            const int length = m_windows->textLength(c);
            if (length > 0)
                return m_windows->text(c, length + 1);
        }
        return QString();
    }

    DesktopSession m_session;
    ClientProcess m_aol;
    ClientProcess m_msn;
    std::unique_ptr<X11WindowSystem> m_x11;
    const WindowSystem *m_windows = nullptr;
};

} // namespace vocalia::test

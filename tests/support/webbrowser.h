#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vocalia::test {

class DesktopSession;

// One of Debian's web browsers (chromium, firefox-esr) showing a page on a
// test's desktop: a profile and a home folder of its own (no first-run
// dialogs, no sign-in, no updates or other calls to the internet), page
// notifications allowed for one origin, on the accessibility bus, and
// stopped with the test. Keys and window changes go through xdotool, as a
// user's would; the desktop needs a window manager for those.
class WebBrowser
{
public:
    enum class Kind { Chromium, Firefox };

    explicit WebBrowser(Kind kind) : m_kind(kind) {}
    ~WebBrowser();
    WebBrowser(const WebBrowser &) = delete;
    WebBrowser &operator=(const WebBrowser &) = delete;

    static bool missing(Kind kind);
    // Its name on the accessibility bus and on the notifications it posts.
    static QString applicationName(Kind kind);
    QString applicationName() const { return applicationName(m_kind); }

    // Turns the desktop's accessibility on (the browsers read it only when
    // they start), starts the browser showing url with page notifications
    // allowed for origin, and waits for its window. Empty when it is shown;
    // otherwise why not.
    QString start(const QString &url, const QString &origin, const DesktopSession &session);
    void stop();
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    // The X window it shows the page in (xdotool's decimal id), and its
    // title (the page's, and the browser's name).
    QString window() const { return m_window; }
    QString title() const;

    // Brings the window to the front with the keyboard's focus, then types
    // text or presses keys (xdotool's names: "Return", "alt+Down").
    bool type(const QString &text);
    bool pressKeys(const QString &keys);
    bool minimise();
    // Shows a minimised window again, in front.
    bool activate();

private:
    bool xdotool(const QStringList &arguments) const;
    bool writeProfile(const QString &origin);
    QStringList arguments(const QString &url) const;

    Kind m_kind;
    QTemporaryDir m_home;
    QProcess m_process;
    QProcessEnvironment m_environment;
    QString m_window;
};

} // namespace vocalia::test

#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace vocalia::test {

// A Wayland desktop of its own for a test: Debian's weston on its headless
// backend (no seat, no screen) with Xwayland for X11 programs, its socket
// in a runtime folder of the test's own, and a session D-Bus on which the
// accessibility bus starts on demand. The compositor ends with the test
// process, however that ends. The test process itself is pointed at the
// session bus and at Xwayland before anything connects; child processes
// get environment(), which names both the compositor and Xwayland (each
// program picks its platform by QT_QPA_PLATFORM, GTK 2 ones by DISPLAY).
class WestonSession
{
public:
    WestonSession() = default;
    ~WestonSession();
    WestonSession(const WestonSession &) = delete;
    WestonSession &operator=(const WestonSession &) = delete;

    // Why such a session cannot be had here (a tool or weston's headless
    // backend or Xwayland module not installed); empty when it can.
    static QString missing();
    // Empty when everything started; otherwise why not.
    QString start();

    QString waylandDisplay() const { return m_socket; }
    QString x11Display() const { return m_x11Display; }
    QProcessEnvironment environment() const;
    bool turnAccessibilityOn() const;

private:
    QTemporaryDir m_runtime;
    QProcess m_weston;
    QProcess m_bus;
    QString m_socket;
    QString m_x11Display;
    QString m_busAddress;
};

} // namespace vocalia::test

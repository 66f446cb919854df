#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace vocalia::test {

// A window manager (openbox) on a test's desktop, as on a user's: windows
// get activated and take the keys typed into them. Stopped with the test.
class WindowManager
{
public:
    WindowManager() = default;
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    // Starts it on the desktop of session and waits until it manages the
    // screen. Empty when it does; otherwise why not.
    QString start(const QProcessEnvironment &session);

private:
    QProcess m_process;
};

} // namespace vocalia::test

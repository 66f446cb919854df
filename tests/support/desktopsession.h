#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vocalia::test {

// A desktop of its own for a test: an Xvfb display and a session D-Bus on
// which the accessibility bus starts on demand. The test process itself is
// pointed at both (DISPLAY, DBUS_SESSION_BUS_ADDRESS) before anything
// connects; child processes get environment().
class DesktopSession
{
public:
    DesktopSession() = default;
    ~DesktopSession();
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

    // Empty when everything started; otherwise why not. missingTools()
    // tells whether the reason is a tool that is not installed.
    QString start();
    static bool missingTools();
    // start() in a test's initTestCase(): skips the test when the tools are
    // not installed and fails it when the desktop does not start. False when
    // the test ends there; the caller then returns.
    bool startForTest();

    QString display() const { return m_display; }
    QString busAddress() const { return m_busAddress; }
    QProcessEnvironment environment() const;
    // What a screen reader does: says on the accessibility bus (starting it)
    // that assistive technology is on; false when the bus did not answer.
    bool turnAccessibilityOn() const;
    // Ends the accessibility bus as a session does when its service stops:
    // the bus launcher and what it started (the bus, the registry), found
    // among this session bus's children. False when none was running or
    // they did not end within a while.
    bool stopAccessibilityBus() const;
    // A PNG of the whole screen, kept beside the test programs.
    void screenshot(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QProcess m_xvfb;
    QProcess m_bus;
    QString m_display;
    QString m_busAddress;
};

// Starts a session D-Bus for the programs of environment (services it
// starts see that desktop): its address in address. Empty when it started;
// otherwise why not.
QString startSessionBus(QProcess &bus, QProcessEnvironment environment, QString &address);
// What a screen reader does: says on the accessibility bus of the session
// that environment names (starting it) that assistive technology is on;
// false when the bus did not answer.
bool turnAccessibilityOn(const QProcessEnvironment &session);

// An imitation client (tests/clients) driven through its command channel.
class ClientProcess
{
public:
    ClientProcess() = default;
    ~ClientProcess();
    ClientProcess(const ClientProcess &) = delete;
    ClientProcess &operator=(const ClientProcess &) = delete;

    bool start(const QString &program, const QProcessEnvironment &environment);
    // Sends one command and waits for its answer; true on "ok" (which may
    // carry more after a blank, in lastAnswer()).
    bool command(const QStringList &fields);
    QString lastAnswer() const { return m_answer; }
    qint64 pid() const { return m_process.processId(); }
    void stop();

private:
    bool readAnswer(int timeoutMs);

    QProcess m_process;
    QByteArray m_buffer;
    QString m_answer;
};

} // namespace vocalia::test

#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace vocalia::test {

// A Wayland compositor with a seat for a test: sway on its headless
// backend, without Xwayland, ended with the test. sway refuses to run as
// root: then it runs as the user nobody, in a runtime folder that user owns.
class HeadlessSway
{
public:
    HeadlessSway() = default;
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway &) = delete;
    HeadlessSway &operator=(const HeadlessSway &) = delete;

    // Empty when sway answers on its socket; otherwise why not.
    QString start();
    void stop();

    // The socket's full path, for WAYLAND_DISPLAY.
    QString socket() const { return m_socket; }
    // What a client of this compositor runs with: WAYLAND_DISPLAY, a
    // runtime folder of its own and no X display.
    QProcessEnvironment
    clientEnvironment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;
    // Runs swaymsg with the arguments; true when it succeeded.
    bool command(const QStringList &arguments) const;

private:
    QString findSocket(const QString &prefix) const;

    QTemporaryDir m_dir;
    QString m_runtimeDir;
    QString m_clientRuntimeDir;
    QProcess m_sway;
    QString m_socket;
};

} // namespace vocalia::test

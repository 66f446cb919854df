#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace vocalia {

// What decides where Qt shows the program's windows, read from the
// environment before Qt is started.
struct DisplayEnvironment
{
    QByteArray qpaPlatform;          // QT_QPA_PLATFORM: Qt's list, ";" between
    bool waylandDisplaySet = false;  // WAYLAND_DISPLAY is set, even empty
    QByteArray waylandDisplay;       // WAYLAND_DISPLAY
    bool waylandSocketGiven = false; // WAYLAND_SOCKET: a connection handed down
    QByteArray sessionType;          // XDG_SESSION_TYPE
    QByteArray runtimeDir;           // XDG_RUNTIME_DIR
    QByteArray x11Display;           // DISPLAY

    static DisplayEnvironment current();
};

// The platforms Qt will try, in its order: the list in QT_QPA_PLATFORM
// (options after ":" dropped); else on a Wayland session (WAYLAND_DISPLAY
// set, or XDG_SESSION_TYPE "wayland") the compositor, then the X server;
// else the X server.
QList<QByteArray> platformsQtTries(const DisplayEnvironment &environment);

// How each kind of platform is reached. x11 and wayland: empty when the X
// server or the compositor answers, otherwise why not; installed: Qt has a
// platform plugin of that name.
struct DisplayProbes
{
    std::function<QString(const DisplayEnvironment &)> x11;
    std::function<QString(const DisplayEnvironment &)> wayland;
    std::function<bool(const QByteArray &platform)> installed;

    // The real ones: the X server through xcb, the compositor's socket, the
    // plugins in Qt's plugin folders.
    static DisplayProbes real();
};

// Why Qt could show no window (each platform it would try, and why that
// one cannot be reached), empty when one of them can. Qt itself would end
// the program with advice to reinstall it.
QString displayProblem(const DisplayEnvironment &environment, const DisplayProbes &probes);

// The socket of the compositor the environment names (WAYLAND_DISPLAY, by
// default "wayland-0", in XDG_RUNTIME_DIR unless it is a path); empty when
// it cannot be told (no runtime folder).
QByteArray waylandSocketPath(const DisplayEnvironment &environment);

} // namespace vocalia

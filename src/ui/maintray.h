#pragma once

#include <QObject>

#include <functional>

class QStatusBar;
class QSystemTrayIcon;
class QWidget;

namespace vocalia {

class Program;

// The main window's tray icon: in the tray while the window is minimised
// there, its tip saying whether reading is paused. Activating it brings the
// window back.
class MainTray : public QObject
{
    Q_OBJECT
public:
    // bringBack: what activating the icon does.
    MainTray(Program &program, QWidget *window, QStatusBar *statusBar, std::function<void()> bringBack);

    // The window's state has changed: minimised, it goes to the tray when the
    // user wants that and the desktop has one (otherwise it stays on the
    // task bar, within reach); back from minimised, the icon goes.
    void followWindowState(bool minimized);
    void showIcon();
    void hideIcon();

private:
    Program &m_program;
    QWidget *m_window;
    QSystemTrayIcon *m_icon;
};

} // namespace vocalia

#include "ui/maintray.h"

#include "base/buildinfo.h"
#include "base/settingskeys.h"
#include "shell/mainlayout.h"
#include "shell/program.h"
#include "ui/artwork.h"

#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace vocalia {

MainTray::MainTray(Program &program, QWidget *window, QStatusBar *statusBar, std::function<void()> bringBack)
    : QObject(window), m_program(program), m_window(window), m_icon(new QSystemTrayIcon(programIcon(), this))
{
    const QString title =
        QStringLiteral("Vocalia!") + QLatin1Char(' ') + QString::fromUtf16(buildinfo::Version);
    m_icon->setToolTip(title);
    // Pause reading shows in the tray icon's tip and the status bar.
    connect(&program, &Program::readingPausedChanged, this, [this, title, statusBar](bool paused) {
        m_icon->setToolTip(paused ? title + QStringLiteral(": reading paused") : title);
        if (paused)
            statusBar->showMessage(QStringLiteral("Reading paused"));
        else
            statusBar->clearMessage();
    });
    connect(m_icon, &QSystemTrayIcon::activated, this, std::move(bringBack));
}

void MainTray::followWindowState(bool minimized)
{
    switch (trayStepFor(readSetting(m_program.settings(), keys::MinimizeToTray), minimized,
                        QSystemTrayIcon::isSystemTrayAvailable())) {
    case TrayStep::ShowIconAndHide:
        m_icon->show();
        QTimer::singleShot(0, m_window, &QWidget::hide);
        break;
    case TrayStep::RemoveIcon:
        m_icon->hide();
        break;
    case TrayStep::LeaveAlone:
        break;
    }
}

void MainTray::showIcon()
{
    m_icon->show();
}

void MainTray::hideIcon()
{
    m_icon->hide();
}

} // namespace vocalia

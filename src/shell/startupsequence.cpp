#include "shell/startupsequence.h"

#include "base/buildinfo.h"
#include "base/settingskeys.h"
#include "base/transcript.h"
#include "base/userprompts.h"
#include "shell/mainlayout.h"
#include "shell/program.h"
#include "shell/startupview.h"

namespace vocalia {

StartUpSequence::StartUpSequence(Program &program, VersionRecord version)
    : m_program(program), m_version(version)
{
}

void StartUpSequence::run(StartUpView &view)
{
    m_program.startPolling();
    runStartUp(view);
    m_program.state().richEditClass = richEditClassFor(windowsVersionName(m_version));
}

bool StartUpSequence::closing() const
{
    return m_program.state().mainClosing;
}

void StartUpSequence::runStartUp(StartUpView &view)
{
    if (!view.usesSmallFonts()) {
        m_program.prompts().showMessage(
            QStringLiteral("Warning, this application may not visually function correctly with Large or "
                           "non-small fonts selected in Windows"),
            UserPrompts::Icon::Critical);
    }
    view.showSplash([this] {
        m_program.options().loadProxy(m_program.settings());
        m_proxyLoaded = true;
    });
    // A close during start-up (Ctrl+C) ends it where it is.
    if (closing())
        return;
    // The quick help comes up once, on the very first start; it records
    // that it was shown.
    if (readSetting(m_program.settings(), keys::QuickHelpShown).isEmpty())
        view.showQuickHelp();
    if (closing())
        return;

    view.showTitle(QStringLiteral("Vocalia!") + QStringLiteral(" v") +
                   QString::fromUtf16(buildinfo::Version));
    const QSizeF screen = view.screenSizeInTwips();
    view.placeWindow(placeMainWindow(m_program.settings(), view.placement(), screen.width(), screen.height()),
                     MainLayout::MinimumWidth, MainLayout::MinimumHeight);
    m_placementLoaded = true;
    m_program.loadSettings();
}

StartUpSequence::Showing StartUpSequence::showingAfterLoad(bool minimized, bool trayAvailable) const
{
    if (!minimized)
        return Showing::Normal;
    if (trayStepFor(readSetting(m_program.settings(), keys::MinimizeToTray), true, trayAvailable) ==
        TrayStep::ShowIconAndHide)
        return Showing::TrayIconOnly;
    return Showing::Minimized;
}

QString StartUpSequence::trayMissingNote(bool minimized, bool trayAvailable) const
{
    // What the start would have been with a tray on the desktop.
    if (trayAvailable || showingAfterLoad(minimized, true) != Showing::TrayIconOnly)
        return {};
    return QStringLiteral("No tray on this desktop (no StatusNotifierWatcher on the session bus, no X11 "
                          "system tray): the window starts minimised on the task bar instead.");
}

void StartUpSequence::noteMissingTray(bool minimized, bool trayAvailable) const
{
    const QString note = trayMissingNote(minimized, trayAvailable);
    if (note.isEmpty())
        return;
    qInfo("vocalia: %s", qUtf8Printable(note));
    Transcript::instance().note(note);
}

} // namespace vocalia

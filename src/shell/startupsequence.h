#pragma once

#include "base/versionrecord.h"

#include <QString>

namespace vocalia {

class Program;
class StartUpView;

// The main window's loading, in order: the poll timer, the large-fonts
// warning, the splash (which reads the proxy), the first-run quick help,
// the title and placement, the speak timer and the stored settings. A close
// that comes in between (Ctrl+C) ends it where it is; what had been loaded
// by then is what the close writes back.
class StartUpSequence
{
public:
    // How the window shows once loaded.
    enum class Showing {
        Normal,
        Minimized,
        // Minimised to the tray: only the icon shows.
        TrayIconOnly,
    };

    StartUpSequence(Program &program, VersionRecord version);

    void run(StartUpView &view);
    // minimized: the stored settings asked for a minimised start.
    // trayAvailable: the desktop shows tray icons.
    Showing showingAfterLoad(bool minimized, bool trayAvailable) const;
    // For the log, why a start minimised to the tray shows the window
    // minimised on the task bar instead; empty for any other start.
    QString trayMissingNote(bool minimized, bool trayAvailable) const;
    // Writes that note, if any, to the log and the transcript.
    void noteMissingTray(bool minimized, bool trayAvailable) const;

    bool proxyLoaded() const { return m_proxyLoaded; }
    bool placementLoaded() const { return m_placementLoaded; }

private:
    void runStartUp(StartUpView &view);
    bool closing() const;

    Program &m_program;
    VersionRecord m_version;
    bool m_proxyLoaded = false;
    bool m_placementLoaded = false;
};

} // namespace vocalia

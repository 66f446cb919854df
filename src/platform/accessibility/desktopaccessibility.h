#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace vocalia {

// Turns the desktop's accessibility on, as a screen reader does, so that
// programs started from now on join the accessibility bus: sets the
// session bus's org.a11y.Status IsEnabled (starting the accessibility bus
// when it is not running). The screen reader's own switch is left alone.
// False when the session bus did not take it.
bool enableDesktopAccessibility();

// A process of this user, as the system lists it.
struct RunningProcess
{
    std::uint32_t pid = 0;
    // Its command's name (comm), as "chromium" or "firefox-esr".
    QString command;
    // How long it has been running, in seconds.
    double ageSeconds = 0;
};

// This user's processes.
std::vector<RunningProcess> runningProcesses();

// Of programs (names as on the accessibility bus), those with a process of
// their own running for at least minimumAgeSeconds that are not among
// registered (the names the accessibility bus lists): they started before
// the desktop's accessibility was turned on. A program matches a process
// whose command is its name or its name with a suffix ("firefox-esr").
QStringList programsMissingFromBus(const QStringList &programs, const QStringList &registered,
                                   const std::vector<RunningProcess> &processes, double minimumAgeSeconds);

} // namespace vocalia

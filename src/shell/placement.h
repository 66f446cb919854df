#pragma once

#include <QString>

namespace vocalia {

class SettingsStore;

// A window's place and size, in twips.
struct Placement
{
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Placement &) const = default;
};

// Where the main window opens: the stored size and corner, centred when
// nothing is stored, with the corner pulled back to the middle of the screen
// when it lies outside it. A stored text that is not a number leaves that
// property as it is in current.
Placement placeMainWindow(const SettingsStore &store, Placement current, double screenWidth,
                          double screenHeight);
// Writes the four placement keys as decimal text.
void saveMainWindowPlacement(SettingsStore &store, const Placement &placement);

} // namespace vocalia

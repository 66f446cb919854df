#pragma once

#include <QString>

namespace vocalia {

class SettingsStore;

// The platform's version record: major, minor and platform kind (2 = NT).
struct VersionRecord
{
    int major = 0;
    int minor = 0;
    int platformKind = 0;
};

QString WindowsVersionName(const VersionRecord &version);
// Class of the text control inside MSN conversation windows.
QString RichEditClassFor(const QString &versionName);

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
Placement PlaceMainWindow(const SettingsStore &store, Placement current, double screenWidth, double screenHeight);
// Writes the four placement keys as decimal text.
void SaveMainWindowPlacement(SettingsStore &store, const Placement &placement);

} // namespace vocalia

#include "shell/placement.h"

#include "base/settingskeys.h"
#include "base/settingsstore.h"

namespace vocalia {

Placement placeMainWindow(const SettingsStore &store, Placement current, double screenWidth,
                          double screenHeight)
{
    Placement p = current;
    // Stored sizes are single-precision numbers.
    if (const auto w = settingToNumber(readSetting(store, keys::MainWindowWidth)))
        p.width = static_cast<float>(*w);
    if (const auto h = settingToNumber(readSetting(store, keys::MainWindowHeight)))
        p.height = static_cast<float>(*h);

    const QString centredTop = numberToSetting((screenHeight - p.height) / 2);
    const QString centredLeft = numberToSetting((screenWidth - p.width) / 2);
    if (const auto top = settingToNumber(readSetting(store, keys::MainWindowTop, centredTop)))
        p.top = *top;
    if (const auto left = settingToNumber(readSetting(store, keys::MainWindowLeft, centredLeft)))
        p.left = *left;

    // Only the corner is checked, not whether the window fits.
    if (p.top < 0 || p.top > screenHeight)
        p.top = screenHeight / 2;
    if (p.left > screenWidth || p.left < 0)
        p.left = screenWidth / 2;
    return p;
}

void saveMainWindowPlacement(SettingsStore &store, const Placement &placement)
{
    writeSetting(store, keys::MainWindowTop, numberToSetting(placement.top));
    writeSetting(store, keys::MainWindowLeft, numberToSetting(placement.left));
    writeSetting(store, keys::MainWindowWidth, numberToSetting(placement.width));
    writeSetting(store, keys::MainWindowHeight, numberToSetting(placement.height));
}

} // namespace vocalia

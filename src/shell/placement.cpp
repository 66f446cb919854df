#include "shell/placement.h"

#include "base/settingskeys.h"
#include "base/settingsstore.h"

namespace vocalia {

Placement PlaceMainWindow(const SettingsStore &store, Placement current, double screenWidth,
                          double screenHeight)
{
    Placement p = current;
    // Stored sizes are single-precision numbers.
    if (const auto w = SettingToNumber(ReadSetting(store, keys::MainWindowWidth)))
        p.width = static_cast<float>(*w);
    if (const auto h = SettingToNumber(ReadSetting(store, keys::MainWindowHeight)))
        p.height = static_cast<float>(*h);

    const QString centredTop = NumberToSetting((screenHeight - p.height) / 2);
    const QString centredLeft = NumberToSetting((screenWidth - p.width) / 2);
    if (const auto top = SettingToNumber(ReadSetting(store, keys::MainWindowTop, centredTop)))
        p.top = *top;
    if (const auto left = SettingToNumber(ReadSetting(store, keys::MainWindowLeft, centredLeft)))
        p.left = *left;

    // Only the corner is checked, not whether the window fits.
    if (p.top < 0 || p.top > screenHeight)
        p.top = screenHeight / 2;
    if (p.left > screenWidth || p.left < 0)
        p.left = screenWidth / 2;
    return p;
}

void SaveMainWindowPlacement(SettingsStore &store, const Placement &placement)
{
    WriteSetting(store, keys::MainWindowTop, NumberToSetting(placement.top));
    WriteSetting(store, keys::MainWindowLeft, NumberToSetting(placement.left));
    WriteSetting(store, keys::MainWindowWidth, NumberToSetting(placement.width));
    WriteSetting(store, keys::MainWindowHeight, NumberToSetting(placement.height));
}

} // namespace vocalia

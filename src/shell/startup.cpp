#include "shell/startup.h"

#include "shell/settingskeys.h"
#include "shell/settingsstore.h"

namespace vocalia {

QString WindowsVersionName(const VersionRecord &version)
{
    const bool nt = version.platformKind == 2;
    switch (version.major) {
    case 3: return nt ? QStringLiteral("Windows NT 3.x") : QStringLiteral("Windows 3.x");
    case 4:
        if (nt)
            return QStringLiteral("Windows NT 4.0");
        return version.minor == 0 ? QStringLiteral("Windows 95") : QStringLiteral("Windows 98");
    case 5: return QStringLiteral("Windows 2000");
    default: return QStringLiteral("Unknown Windows Version");
    }
}

QString RichEditClassFor(const QString &versionName)
{
    if (versionName == QLatin1String("Windows 2000") || versionName == QLatin1String("Windows NT 4.0"))
        return QStringLiteral("RichEdit20W");
    return QStringLiteral("RichEdit20A");
}

Placement PlaceMainWindow(const SettingsStore &store, Placement current, double screenWidth, double screenHeight)
{
    Placement p = current;
    // Stored sizes are single-precision numbers.
    if (const auto w = SettingToNumber(ReadSetting(store, keys::Width)))
        p.width = static_cast<float>(*w);
    if (const auto h = SettingToNumber(ReadSetting(store, keys::Height)))
        p.height = static_cast<float>(*h);

    const QString centredTop = NumberToSetting((screenHeight - p.height) / 2);
    const QString centredLeft = NumberToSetting((screenWidth - p.width) / 2);
    if (const auto top = SettingToNumber(ReadSetting(store, keys::Top, centredTop)))
        p.top = *top;
    if (const auto left = SettingToNumber(ReadSetting(store, keys::Left, centredLeft)))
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
    WriteSetting(store, keys::Top, NumberToSetting(placement.top));
    WriteSetting(store, keys::Left, NumberToSetting(placement.left));
    WriteSetting(store, keys::Width, NumberToSetting(placement.width));
    WriteSetting(store, keys::Height, NumberToSetting(placement.height));
}

} // namespace vocalia

#include "shell/textwindowsettings.h"

#include "base/settingskeys.h"
#include "base/settingsstore.h"

#include <algorithm>
#include <cmath>

namespace vocalia {

namespace {
std::optional<double> number(const SettingsStore &store, const SettingKey &key)
{
    return settingToNumber(readSetting(store, key, QString()));
}

bool usableSize(const std::optional<double> &value, double minimum, double maximum)
{
    return value && *value >= minimum && *value <= maximum;
}
} // namespace

TextWindowSettings TextWindowSettings::load(const SettingsStore &store, const QRectF &screen,
                                            const QStringList &installedFonts, const QString &fallbackFont)
{
    TextWindowSettings s;

    const QString storedFont = readSetting(store, keys::TextWindowFont);
    s.font = fallbackFont;
    for (const QString &family : installedFonts) {
        if (family.compare(storedFont, Qt::CaseInsensitive) == 0) {
            s.font = family;
            break;
        }
    }

    const auto size = settingToInt(readSetting(store, keys::TextWindowFontSize));
    if (size && *size >= MinimumFontSize && *size <= MaximumFontSize)
        s.fontSize = *size;

    const double screenWidth = screen.width() > 0 ? screen.width() : DefaultWidth;
    const double screenHeight = screen.height() > 0 ? screen.height() : DefaultHeight;
    const auto width = number(store, keys::TextWindowWidth);
    const auto height = number(store, keys::TextWindowHeight);
    s.placement.setWidth(usableSize(width, MinimumWidth, screenWidth) ? *width
                                                                      : std::min(DefaultWidth, screenWidth));
    s.placement.setHeight(
        usableSize(height, MinimumHeight, screenHeight) ? *height : std::min(DefaultHeight, screenHeight));

    // The default place is the top right corner of the screen.
    const auto top = number(store, keys::TextWindowTop);
    const auto left = number(store, keys::TextWindowLeft);
    s.placement.moveTop(top ? *top : screen.top() + 1);
    s.placement.moveLeft(left ? *left : screen.left() + screenWidth - s.placement.width());

    // A window that does not lie wholly on the screen is pulled back onto it.
    const QRectF area(screen.left(), screen.top(), screenWidth, screenHeight);
    if (!area.contains(s.placement)) {
        s.placement.moveLeft(std::clamp(s.placement.left(), area.left(), area.right() - s.placement.width()));
        s.placement.moveTop(std::clamp(s.placement.top(), area.top(), area.bottom() - s.placement.height()));
    }
    return s;
}

void TextWindowSettings::save(SettingsStore &store) const
{
    writeSetting(store, keys::TextWindowWidth, numberToSetting(std::round(placement.width())));
    writeSetting(store, keys::TextWindowHeight, numberToSetting(std::round(placement.height())));
    writeSetting(store, keys::TextWindowTop, numberToSetting(std::round(placement.top())));
    writeSetting(store, keys::TextWindowLeft, numberToSetting(std::round(placement.left())));
    writeSetting(store, keys::TextWindowFont, font);
    writeSetting(store, keys::TextWindowFontSize, QString::number(fontSize));
}

std::optional<TextWindowLayout> layOutTextWindow(double W, double H)
{
    const double width = W - 100;
    const double height = H - 1150;
    if (!(width > 0) || !(height > 0))
        return std::nullopt;
    TextWindowLayout l;
    l.textBox = QRectF(0, 0, width, height);
    l.frameTop = l.textBox.top() + l.textBox.height() + 100;
    return l;
}

} // namespace vocalia

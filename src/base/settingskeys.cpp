#include "base/settingskeys.h"

#include "base/settingsstore.h"

#include <cmath>
#include <limits>

namespace vocalia {

QString ReadSetting(const SettingsStore &store, const SettingKey &key)
{
    return store.ReadSetting(key.key(), key.defaultText());
}

QString ReadSetting(const SettingsStore &store, const SettingKey &key, const QString &computedDefault)
{
    return store.ReadSetting(key.key(), computedDefault);
}

void WriteSetting(SettingsStore &store, const SettingKey &key, const QString &value)
{
    store.WriteSetting(key.key(), value);
}

QString BuddyVoiceKey(const QString &sourceLetter, const QString &buddyName)
{
    return QStringLiteral("BuddyVoice^") + sourceLetter + QLatin1Char('^') + buddyName;
}

std::optional<double> SettingToNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> SettingToInt(const QString &text)
{
    const auto number = SettingToNumber(text);
    if (!number)
        return std::nullopt;
    const double rounded = std::nearbyint(*number);
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

std::optional<bool> SettingToBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto number = SettingToNumber(t))
        return *number != 0;
    return std::nullopt;
}

QString NumberToSetting(double value)
{
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'g', 15);
}

} // namespace vocalia

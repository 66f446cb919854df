#include "base/settingskeys.h"

#include "base/settingsstore.h"

#include <cmath>
#include <limits>

namespace vocalia {

QString readSetting(const SettingsStore &store, const SettingKey &key)
{
    return store.readSetting(key.key(), key.defaultText());
}

QString readSetting(const SettingsStore &store, const SettingKey &key, const QString &computedDefault)
{
    return store.readSetting(key.key(), computedDefault);
}

void writeSetting(SettingsStore &store, const SettingKey &key, const QString &value)
{
    store.writeSetting(key.key(), value);
}

QString buddyVoiceKey(const QString &sourceLetter, const QString &buddyName)
{
    return QStringLiteral("BuddyVoice^") + sourceLetter + QLatin1Char('^') + buddyName;
}

QString buddyAliasKey(const QString &sourceLetter, const QString &buddyName)
{
    return QStringLiteral("BuddyAlias^") + sourceLetter + QLatin1Char('^') + buddyName;
}

std::optional<double> settingToNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> settingToInt(const QString &text)
{
    const auto number = settingToNumber(text);
    if (!number)
        return std::nullopt;
    const double rounded = std::nearbyint(*number);
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

std::optional<bool> settingToBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto number = settingToNumber(t))
        return *number != 0;
    return std::nullopt;
}

QString numberToSetting(double value)
{
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'g', 15);
}

} // namespace vocalia

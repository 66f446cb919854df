#include "base/options.h"

#include "base/settingskeys.h"
#include "base/settingsstore.h"

#include <limits>

namespace vocalia {

namespace {
template <typename T> void loadInt(T &target, const SettingsStore &store, const SettingKey &key)
{
    if (const auto value = SettingToInt(ReadSetting(store, key))) {
        if (*value >= std::numeric_limits<T>::min() && *value <= std::numeric_limits<T>::max())
            target = static_cast<T>(*value);
    }
}
} // namespace

QStringList SplitNameList(const QString &text)
{
    QStringList names;
    for (const QString &name : text.split(u',', Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty())
            names.append(name.trimmed());
    }
    return names;
}

void Options::LoadMirrors(const SettingsStore &store)
{
    loadInt(PollInterval, store, keys::PollInterval);
    loadInt(AnnounceChatArrivals, store, keys::AnnounceChatArrivals);
    loadInt(AcronymsEnabled, store, keys::AcronymsEnabled);
    if (const auto value = SettingToBool(ReadSetting(store, keys::StartMinimized)))
        StartMinimized = *value;
    myNames = SplitNameList(ReadSetting(store, keys::MyNames));
    notifyApps = SplitNameList(ReadSetting(store, keys::NotifyApps));
}

void Options::LoadProxy(const SettingsStore &store)
{
    CurrentProxyHost = ReadSetting(store, keys::ProxyHost);
    loadInt(CurrentProxyPort, store, keys::ProxyPort);
}

void Options::SaveProxy(SettingsStore &store) const
{
    WriteSetting(store, keys::ProxyHost, CurrentProxyHost);
    WriteSetting(store, keys::ProxyPort, QString::number(CurrentProxyPort));
}

} // namespace vocalia

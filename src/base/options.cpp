#include "base/options.h"

#include "base/settingskeys.h"
#include "base/settingsstore.h"

#include <limits>

namespace vocalia {

namespace {
template <typename T> void loadInt(T &target, const SettingsStore &store, const SettingKey &key)
{
    if (const auto value = settingToInt(readSetting(store, key))) {
        if (*value >= std::numeric_limits<T>::min() && *value <= std::numeric_limits<T>::max())
            target = static_cast<T>(*value);
    }
}
} // namespace

QStringList splitNameList(const QString &text)
{
    QStringList names;
    for (const QString &name : text.split(u',', Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty())
            names.append(name.trimmed());
    }
    return names;
}

void Options::loadMirrors(const SettingsStore &store)
{
    loadInt(pollInterval, store, keys::PollInterval);
    loadInt(announceChatArrivals, store, keys::AnnounceChatArrivals);
    loadInt(acronymsEnabled, store, keys::AcronymsEnabled);
    if (const auto value = settingToBool(readSetting(store, keys::StartMinimized)))
        startMinimized = *value;
    myNames = splitNameList(readSetting(store, keys::MyNames));
    notifyApps = splitNameList(readSetting(store, keys::NotifyApps));
    chatApps = splitNameList(readSetting(store, keys::ChatApps));
    chatLeftOut = readSetting(store, keys::ChatLeftOut).split(u'\n', Qt::SkipEmptyParts);
    readingRules.load(store);
}

void Options::loadProxy(const SettingsStore &store)
{
    currentProxyHost = readSetting(store, keys::ProxyHost);
    loadInt(currentProxyPort, store, keys::ProxyPort);
}

void Options::saveProxy(SettingsStore &store) const
{
    writeSetting(store, keys::ProxyHost, currentProxyHost);
    writeSetting(store, keys::ProxyPort, QString::number(currentProxyPort));
}

} // namespace vocalia

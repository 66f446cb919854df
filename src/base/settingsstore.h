#pragma once

#include <QString>

namespace vocalia {

// The per-user store of preferences: texts under one application and one
// section. Every write is on disk at once; failing writes are ignored.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    // The stored text, or defaultValue when the key is absent.
    virtual QString readSetting(const QString &key, const QString &defaultValue) const = 0;
    virtual void writeSetting(const QString &key, const QString &value) = 0;
};

} // namespace vocalia

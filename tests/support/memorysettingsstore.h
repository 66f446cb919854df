#pragma once

#include "shell/settingsstore.h"

#include <QMap>

namespace vocalia::test {

class MemorySettingsStore : public SettingsStore
{
public:
    QString ReadSetting(const QString &key, const QString &defaultValue) const override
    {
        return values.value(key, defaultValue);
    }
    void WriteSetting(const QString &key, const QString &value) override
    {
        values.insert(key, value);
        ++writes;
    }

    QMap<QString, QString> values;
    int writes = 0;
};

} // namespace vocalia::test

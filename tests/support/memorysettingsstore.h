#pragma once

#include "base/settingsstore.h"

#include <QMap>
#include <QStringList>

namespace vocalia::test {

class MemorySettingsStore : public SettingsStore
{
public:
    QString readSetting(const QString &key, const QString &defaultValue) const override
    {
        return values.value(key, defaultValue);
    }
    void writeSetting(const QString &key, const QString &value) override
    {
        values.insert(key, value);
        writtenKeys << key;
        ++writes;
    }

    QMap<QString, QString> values;
    QStringList writtenKeys; // in the order written
    int writes = 0;
};

} // namespace vocalia::test

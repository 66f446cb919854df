#pragma once

#include "base/settingsstore.h"

#include <QSettings>

#include <memory>

namespace vocalia {

// The settings as an INI file in the user's configuration folder
// (application "Vocalia!", group "Settings"). Any key text round-trips:
// characters the INI layer would read as group separators are escaped.
class IniSettingsStore : public SettingsStore
{
public:
    // The user's own file.
    IniSettingsStore();
    // A given file, for tests and tools.
    explicit IniSettingsStore(const QString &fileName);

    QString readSetting(const QString &key, const QString &defaultValue) const override;
    void writeSetting(const QString &key, const QString &value) override;

    QString fileName() const;
    // Why changes cannot be written to the file's folder (a read-only home,
    // a folder that cannot be made), empty when they can. Changes are kept
    // in memory meanwhile, so they last until the program ends.
    QString writeProblem() const;

    // How a key is written into the file.
    static QString encodeKey(const QString &key);

private:
    void keepDamagedFile();

    std::unique_ptr<QSettings> m_settings;
};

} // namespace vocalia

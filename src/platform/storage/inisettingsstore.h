#pragma once

#include "base/settingsstore.h"

#include <QDateTime>
#include <QSettings>

#include <functional>
#include <memory>

namespace vocalia {

// The settings as an INI file in the user's configuration folder
// (application "Vocalia!", group "Settings"). Any key text round-trips:
// characters the INI layer would read as group separators are escaped.
// Another program's writes in between are kept (the file is locked, read
// again and merged); a file another program left unreadable is kept beside
// it as a damaged copy, at start or at the next write, and what the store
// held is written anew.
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
    QString keepCopyOfFile() const;
    bool changedUnderneath() const;
    void writeAnewIfDamaged();
    void noteFileSeen();

    std::function<std::unique_ptr<QSettings>()> m_open;
    std::unique_ptr<QSettings> m_settings;
    // The file as this store last read or wrote it.
    qint64 m_seenSize = -1;
    QDateTime m_seenModified;
};

} // namespace vocalia

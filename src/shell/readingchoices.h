#pragma once

#include "base/settingskeys.h"

#include <QString>

#include <optional>

namespace vocalia {

class SettingsStore;
struct Options;

// The rules of the setup's "Reading" page: each change of a reading rule is
// stored and in force at once.
class ReadingChoices
{
public:
    ReadingChoices(Options &options, SettingsStore &store);

    // The stored text of one of the rules' keys.
    QString value(const SettingKey &key) const;
    // Stores text (its ends trimmed, but for a pattern) under key and loads the rules again.
    // An ignore pattern that does not compile is refused: nothing is
    // stored, the pattern in force stays, and the reason is answered.
    std::optional<QString> set(const SettingKey &key, const QString &text);

private:
    Options &m_options;
    SettingsStore &m_store;
};

} // namespace vocalia

#include "shell/readingchoices.h"

#include "base/options.h"
#include "base/readingrules.h"
#include "base/settingsstore.h"

namespace vocalia {

ReadingChoices::ReadingChoices(Options &options, SettingsStore &store) : m_options(options), m_store(store) {}

QString ReadingChoices::value(const SettingKey &key) const
{
    return readSetting(m_store, key);
}

std::optional<QString> ReadingChoices::set(const SettingKey &key, const QString &text)
{
    // Blanks at the ends of a pattern are part of it.
    const bool pattern = key.key() == keys::IgnorePattern.key();
    const QString stored = pattern ? text : text.trimmed();
    if (pattern) {
        if (std::optional<QString> error = ignorePatternError(stored))
            return error;
    }
    if (stored == value(key))
        return std::nullopt;
    writeSetting(m_store, key, stored);
    m_options.readingRules.load(m_store);
    return std::nullopt;
}

} // namespace vocalia

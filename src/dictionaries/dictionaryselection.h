#pragma once

#include <QString>

namespace vocalia {
class SettingsStore;
}

namespace vocalia::text {
class DictionaryStore;
}

namespace vocalia::dictionaries {

class DictionaryMenuModel;

// The setting that names the translation dictionary in use ("None" for none).
inline constexpr char16_t DictionarySettingKey[] = u"Dictionary";
inline constexpr char16_t NoDictionary[] = u"None";

// Which translation dictionary is in use: builds the "Translate" menu from
// the dictionary folder, follows the user's pick, keeps it in the setting
// "Dictionary" and loads the translation dictionary and the acronyms.
class DictionarySelection
{
public:
    DictionarySelection(QString folder, SettingsStore &settings, DictionaryMenuModel &menu,
                        text::DictionaryStore &translations, text::DictionaryStore &acronyms);

    const QString &folder() const { return m_folder; }

    // Rebuilds the menu from the folder's dictionary files, marks the one the
    // setting names and loads it as the translation dictionary.
    void buildDictionaryMenu();
    // The user picked the menu entry at this position (from 1; 1 is "None").
    void chooseDictionary(int position);
    // Loads the acronym file; the acronyms are empty without it.
    void loadAcronyms();

private:
    QString m_folder;
    SettingsStore &m_settings;
    DictionaryMenuModel &m_menu;
    text::DictionaryStore &m_translations;
    text::DictionaryStore &m_acronyms;
};

} // namespace vocalia::dictionaries

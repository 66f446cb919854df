#pragma once

#include <QString>

namespace vocalia {
class ListControl;
class SettingsStore;
} // namespace vocalia

namespace vocalia::dictionaries {

class DictionaryMenuModel;

// The setting that names the translation dictionary in use ("None" for none).
inline constexpr char16_t DictionarySettingKey[] = u"Dictionary";
inline constexpr char16_t NoDictionary[] = u"None";

// Which translation dictionary is in use: builds the "Translate" menu from
// the dictionary folder, follows the user's pick, keeps it in the setting
// "Dictionary" and loads the dictionaries into lstTrans and lstAcro.
class DictionarySelection
{
public:
    DictionarySelection(QString folder, SettingsStore &settings, DictionaryMenuModel &menu,
                        ListControl &lstTrans, ListControl &lstAcro);

    const QString &Folder() const { return m_folder; }

    // Rebuilds the menu from the folder's dictionary files, marks the one the
    // setting names and loads it into lstTrans.
    void BuildDictionaryMenu();
    // The user picked the menu entry at this position (from 1; 1 is "None").
    void ChooseDictionary(int position);
    // Loads the acronym file into lstAcro; lstAcro is empty without it.
    void LoadAcronyms();

private:
    QString m_folder;
    SettingsStore &m_settings;
    DictionaryMenuModel &m_menu;
    ListControl &m_lstTrans;
    ListControl &m_lstAcro;
};

} // namespace vocalia::dictionaries

/*
 * Keeps the dictionary menu, the stored setting and the loaded translations in step.
 * buildDictionaryMenu reads the folder and loads the dictionary the setting names;
 * chooseDictionary then moves the "* " mark, stores the pick and loads its file. It finds the file
 * by the entry's text, so menu names must lead back to files. Acronyms are loaded separately and
 * do not depend on the choice.
 */
#include "dictionaries/dictionaryselection.h"

#include "base/settingsstore.h"
#include "dictionaries/dictionaryfile.h"
#include "dictionaries/dictionaryfolder.h"
#include "dictionaries/dictionarymenumodel.h"
#include "text/dictionarystore.h"
#include "text/textcase.h"

#include <QDir>
#include <QFileInfo>

namespace vocalia::dictionaries {

DictionarySelection::DictionarySelection(QString folder, SettingsStore &settings, DictionaryMenuModel &menu,
                                         text::DictionaryStore &translations, text::DictionaryStore &acronyms)
    : m_folder(std::move(folder)), m_settings(settings), m_menu(menu), m_translations(translations),
      m_acronyms(acronyms)
{
}

void DictionarySelection::buildDictionaryMenu()
{
    const QStringList files = listDictionaryFiles(m_folder);
    m_menu.removeAll();
    // A dictionary that has vanished must not go on being applied while the
    // menu shows none in use.
    m_translations.clear();
    // With nothing stored yet, the first entry is the one marked as in use.
    const QString setting =
        m_settings.readSetting(QString::fromUtf16(DictionarySettingKey), QString::fromUtf16(NoDictionary));
    const QString none = QString::fromUtf16(NoDictionary);
    m_menu.addEntry(none, setting == none ? QStringLiteral("* ") + none : none);

    const QDir dir(m_folder);
    for (const QString &file : files) {
        if (file.toUpper() == QStringView(AcronymFileName))
            continue;
        // "Slang.IMT" is listed as "Slang", and that name is what the setting holds.
        const QString name = file.section(u'.', 0, 0);
        if (name.compare(setting, Qt::CaseInsensitive) == 0) {
            const QString marked = QStringLiteral("* ") + name;
            // The key takes the mark along and keeps it: chooseDictionary later changes texts
            // only.
            m_menu.addEntry(marked, marked);
            m_translations.setEntries(loadDictionaryFile(dir.filePath(file)));
        } else {
            m_menu.addEntry(name, name);
        }
    }
}

void DictionarySelection::chooseDictionary(int position)
{
    const int index = position - 1;
    if (index < 0 || index >= m_menu.entryCount())
        return;
    // Old marks go before the chosen text is read. Picking "* Slang" again thus yields "Slang",
    // not "* * Slang" or a file name with a star in it.
    for (int i = 0; i < m_menu.entryCount(); ++i) {
        const QString text = m_menu.entryText(i);
        if (text.startsWith(u'*'))
            m_menu.setEntryText(i, text::trimSpaces(QStringView(text).sliced(1)).toString());
    }
    const QString chosen = m_menu.entryText(index);
    m_menu.setEntryText(index, QStringLiteral("* ") + chosen);
    m_settings.writeSetting(QString::fromUtf16(DictionarySettingKey), text::trimSpaces(chosen).toString());
    m_translations.clear();
    // Position 1 stands for no dictionary, so the store just stays empty.
    if (position != 1) {
        const QString path = dictionaryFilePath(m_folder, chosen);
        if (!path.isEmpty())
            m_translations.setEntries(loadDictionaryFile(path));
    }
}

void DictionarySelection::loadAcronyms()
{
    // Cleared first, so that a missing file leaves no acronyms from an earlier load.
    m_acronyms.clear();
    const QString path = acronymFilePath(m_folder);
    if (QFileInfo(path).isFile())
        m_acronyms.setEntries(loadDictionaryFile(path));
}

} // namespace vocalia::dictionaries

#include "dictionaries/dictionaryselection.h"

#include "base/listcontrol.h"
#include "base/settingsstore.h"
#include "dictionaries/dictionaryfolder.h"
#include "dictionaries/dictionarymenumodel.h"
#include "text/textcase.h"

#include <QDir>
#include <QFileInfo>

namespace vocalia::dictionaries {

DictionarySelection::DictionarySelection(QString folder, SettingsStore &settings, DictionaryMenuModel &menu,
                                         ListControl &lstTrans, ListControl &lstAcro)
    : m_folder(std::move(folder)), m_settings(settings), m_menu(menu), m_lstTrans(lstTrans),
      m_lstAcro(lstAcro)
{
}

void DictionarySelection::BuildDictionaryMenu()
{
    const QStringList files = ListDictionaryFiles(m_folder);
    m_menu.RemoveAll();
    // A dictionary that has vanished must not go on being applied while the
    // menu shows none in use.
    m_lstTrans.ClearItems();
    const QString setting =
        m_settings.ReadSetting(QString::fromUtf16(DictionarySettingKey), QString::fromUtf16(NoDictionary));
    const QString none = QString::fromUtf16(NoDictionary);
    m_menu.AddEntry(none, setting == none ? QStringLiteral("* ") + none : none);

    const QDir dir(m_folder);
    for (const QString &file : files) {
        if (file.toUpper() == QStringView(AcronymFileName))
            continue;
        const QString name = file.section(u'.', 0, 0);
        if (name.compare(setting, Qt::CaseInsensitive) == 0) {
            const QString marked = QStringLiteral("* ") + name;
            m_menu.AddEntry(marked, marked);
            m_lstTrans.LoadFromFile(dir.filePath(file));
        } else {
            m_menu.AddEntry(name, name);
        }
    }
}

void DictionarySelection::ChooseDictionary(int position)
{
    const int index = position - 1;
    if (index < 0 || index >= m_menu.EntryCount())
        return;
    for (int i = 0; i < m_menu.EntryCount(); ++i) {
        const QString text = m_menu.EntryText(i);
        if (text.startsWith(u'*'))
            m_menu.SetEntryText(i, text::TrimSpaces(QStringView(text).sliced(1)).toString());
    }
    const QString chosen = m_menu.EntryText(index);
    m_menu.SetEntryText(index, QStringLiteral("* ") + chosen);
    m_settings.WriteSetting(QString::fromUtf16(DictionarySettingKey), text::TrimSpaces(chosen).toString());
    m_lstTrans.ClearItems();
    if (position != 1) {
        const QString path = DictionaryFilePath(m_folder, chosen);
        if (!path.isEmpty())
            m_lstTrans.LoadFromFile(path);
    }
}

void DictionarySelection::LoadAcronyms()
{
    m_lstAcro.ClearItems();
    const QString path = AcronymFilePath(m_folder);
    if (QFileInfo(path).isFile())
        m_lstAcro.LoadFromFile(path);
}

} // namespace vocalia::dictionaries

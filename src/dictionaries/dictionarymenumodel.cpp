/*
 * Keeps the drop-down's entries in a flat list and offers them both through plain index calls and
 * through Qt's model interface. Each change sends the model's own notifications first and
 * changed() last, so a listener to either reads finished data.
 */
#include "dictionaries/dictionarymenumodel.h"

namespace vocalia::dictionaries {

DictionaryMenuModel::DictionaryMenuModel(QObject *parent) : QAbstractListModel(parent) {}

void DictionaryMenuModel::removeAll()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
    Q_EMIT changed();
}

void DictionaryMenuModel::addEntry(const QString &key, const QString &text)
{
    const int row = entryCount();
    // First and last are the same row, the one just past the end. Qt wants this call before the
    // list grows.
    beginInsertRows({}, row, row);
    m_entries.append(Entry{key, text});
    endInsertRows();
    Q_EMIT changed();
}

QString DictionaryMenuModel::entryKey(int index) const
{
    return valid(index) ? m_entries[index].key : QString();
}

QString DictionaryMenuModel::entryText(int index) const
{
    return valid(index) ? m_entries[index].text : QString();
}

void DictionaryMenuModel::setEntryText(int index, const QString &text)
{
    // Setting the same text again sends no signal, so views do not refresh for nothing.
    if (!valid(index) || m_entries[index].text == text)
        return;
    m_entries[index].text = text;
    Q_EMIT dataChanged(this->index(index), this->index(index), {Qt::DisplayRole});
    Q_EMIT changed();
}

int DictionaryMenuModel::rowCount(const QModelIndex &parent) const
{
    // Entries have no children; a valid parent must answer 0 or a tree view would nest the list in
    // itself.
    return parent.isValid() ? 0 : entryCount();
}

QVariant DictionaryMenuModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !valid(index.row()))
        return {};
    const Entry &entry = m_entries[index.row()];
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return entry.text;
    if (role == KeyRole)
        return entry.key;
    return {};
}

QHash<int, QByteArray> DictionaryMenuModel::roleNames() const
{
    // Starts from the base names so that the standard roles stay available by name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KeyRole, "key");
    return names;
}

} // namespace vocalia::dictionaries

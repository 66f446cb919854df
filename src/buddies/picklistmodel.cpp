#include "buddies/picklistmodel.h"

#include <algorithm>
#include <initializer_list>

namespace vocalia {

PickListModel::PickListModel(QObject *parent) : QAbstractListModel(parent) {}

void PickListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_firstRow.clear();
    m_current = -1;
    m_selected = -1;
    endResetModel();
    Q_EMIT currentChanged(-1);
}

void PickListModel::insert(int index, const QString &text, const QString &subText, int icon)
{
    index = std::clamp(index, 0, count());
    beginInsertRows({}, index, index);
    m_rows.insert(index, Row{text, subText, icon});
    if (index < count() - 1)
        indexRows();
    else if (!m_firstRow.contains(text))
        m_firstRow.insert(text, index);
    if (m_current >= index)
        ++m_current;
    if (m_selected >= index)
        ++m_selected;
    endInsertRows();
}

void PickListModel::indexRows()
{
    m_firstRow.clear();
    for (int i = count() - 1; i >= 0; --i)
        m_firstRow.insert(m_rows[i].text, i);
}

void PickListModel::append(const QString &text, const QString &subText, int icon)
{
    insert(count(), text, subText, icon);
}

int PickListModel::indexOf(const QString &text) const
{
    return m_firstRow.value(text, -1);
}

QString PickListModel::text(int index) const
{
    return valid(index) ? m_rows[index].text : QString();
}

QString PickListModel::subText(int index) const
{
    return valid(index) ? m_rows[index].subText : QString();
}

void PickListModel::setSubText(int index, const QString &subText)
{
    if (!valid(index))
        return;
    m_rows[index].subText = subText;
    Q_EMIT dataChanged(this->index(index), this->index(index), {SubTextRole, Qt::ToolTipRole});
}

int PickListModel::icon(int index) const
{
    return valid(index) ? m_rows[index].icon : -1;
}

void PickListModel::setCurrent(int index)
{
    if (!valid(index))
        index = -1;
    setChosen(index);
    if (m_current != index) {
        m_current = index;
        Q_EMIT currentChanged(index);
    }
}

void PickListModel::setCurrentIndex(int index)
{
    setCurrent(index);
}

void PickListModel::setChosen(int index)
{
    if (m_selected == index)
        return;
    const int was = m_selected;
    m_selected = index;
    for (const int row : {was, index}) {
        if (valid(row))
            Q_EMIT dataChanged(this->index(row), this->index(row), {SelectedRole});
    }
}

void PickListModel::setSelected(int index, bool selected)
{
    if (!valid(index))
        return;
    if (selected)
        setChosen(index);
    else if (m_selected == index)
        setChosen(-1);
}

bool PickListModel::isSelected(int index) const
{
    return valid(index) && index == m_selected;
}

void PickListModel::pick(int index)
{
    if (!valid(index))
        return;
    setCurrent(index);
    Q_EMIT picked();
}

int PickListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PickListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !valid(index.row()))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return row.text;
    case Qt::ToolTipRole:
        return row.subText.isEmpty() ? QVariant() : QVariant(row.subText);
    case SubTextRole:
        return row.subText;
    case IconRole:
        return row.icon;
    case SelectedRole:
        return index.row() == m_selected;
    default:
        return {};
    }
}

} // namespace vocalia

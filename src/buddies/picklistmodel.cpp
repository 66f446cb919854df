#include "buddies/picklistmodel.h"

#include <algorithm>

namespace vocalia {

PickListModel::PickListModel(QObject *parent) : QAbstractListModel(parent) {}

void PickListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    endResetModel();
    Q_EMIT currentChanged(-1);
}

void PickListModel::insert(int index, const QString &text, const QString &subText, int icon)
{
    index = std::clamp(index, 0, count());
    beginInsertRows({}, index, index);
    m_rows.insert(index, Row{text, subText, icon, false});
    if (m_current >= index)
        ++m_current;
    endInsertRows();
}

void PickListModel::append(const QString &text, const QString &subText, int icon)
{
    insert(count(), text, subText, icon);
}

int PickListModel::indexOf(const QString &text) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_rows[i].text == text)
            return i;
    }
    return -1;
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
    for (int i = 0; i < count(); ++i) {
        const bool chosen = i == index;
        if (m_rows[i].selected != chosen) {
            m_rows[i].selected = chosen;
            Q_EMIT dataChanged(this->index(i), this->index(i), {SelectedRole});
        }
    }
    if (m_current != index) {
        m_current = index;
        Q_EMIT currentChanged(index);
    }
}

void PickListModel::setCurrentIndex(int index)
{
    setCurrent(index);
}

int PickListModel::selectedCount() const
{
    return static_cast<int>(
        std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &r) { return r.selected; }));
}

void PickListModel::setSelected(int index, bool selected)
{
    if (!valid(index))
        return;
    if (selected) {
        for (int i = 0; i < count(); ++i) {
            if (m_rows[i].selected != (i == index)) {
                m_rows[i].selected = i == index;
                Q_EMIT dataChanged(this->index(i), this->index(i), {SelectedRole});
            }
        }
    } else if (m_rows[index].selected) {
        m_rows[index].selected = false;
        Q_EMIT dataChanged(this->index(index), this->index(index), {SelectedRole});
    }
}

bool PickListModel::isSelected(int index) const
{
    return valid(index) && m_rows[index].selected;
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
        return row.selected;
    default:
        return {};
    }
}

} // namespace vocalia

#include "ui/listview.h"

#include "buddies/listcontrol.h"

namespace vocalia {

ListView::ListView(ListControl &list, QWidget *parent) : QListView(parent), m_list(list)
{
    setModel(&list);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    connect(&list, &ListControl::currentChanged, this, &ListView::showCurrent);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (!m_syncing && current.isValid())
                    m_list.UserChoose(current.row());
            });
}

void ListView::showCurrent(int row)
{
    m_syncing = true;
    if (row < 0)
        selectionModel()->clearSelection();
    else
        selectionModel()->setCurrentIndex(m_list.index(row), QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

} // namespace vocalia

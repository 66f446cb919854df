#include "ui/listview.h"

#include "buddies/picklistmodel.h"
#include "ui/artwork.h"

#include <QHash>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vocalia {

namespace {

// The rows as the view shows them: a row's picture number becomes its icon.
class PictureRows : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DecorationRole)
            return QIdentityProxyModel::data(index, role);
        const int picture = QIdentityProxyModel::data(index, PickListModel::IconRole).toInt();
        auto icon = m_icons.constFind(picture);
        if (icon == m_icons.cend())
            icon = m_icons.insert(picture, buddyIcon(picture));
        return icon->isNull() ? QVariant() : QVariant(*icon);
    }

private:
    // One icon per picture number, not one per row drawn.
    mutable QHash<int, QIcon> m_icons;
};

} // namespace

ListView::ListView(PickListModel &list, QWidget *parent)
    : QListView(parent), m_list(list), m_rows(new PictureRows(this))
{
    m_rows->setSourceModel(&list);
    setModel(m_rows);
    // Small, beside the name: as tall as a line of the list's text.
    const int side = fontMetrics().height();
    setIconSize(QSize(side, side));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    connect(&list, &PickListModel::currentChanged, this, &ListView::showCurrent);
    // Keyboard moves; a mouse press reports its row itself, once.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!m_syncing && !m_mousePress && current.isValid())
            m_list.pick(current.row());
    });
}

// The chosen mark is shown as this view's selection, which follows the
// model's current row. A list view lays out all its rows again after any
// change of data, so taking the mark's changes as such would cost a pass
// over the list for every message spoken.
void ListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                           const QList<int> &roles)
{
    if (roles == QList<int>{PickListModel::SelectedRole})
        return;
    QListView::dataChanged(topLeft, bottomRight, roles);
}

void ListView::mousePressEvent(QMouseEvent *event)
{
    m_mousePress = true;
    QListView::mousePressEvent(event);
    m_mousePress = false;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid())
        m_list.pick(index.row());
}

// Space, Enter and Return choose the current row again.
void ListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentIndex().isValid()) {
            m_list.pick(currentIndex().row());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void ListView::showCurrent(int row)
{
    m_syncing = true;
    if (row < 0)
        selectionModel()->clearSelection();
    else
        selectionModel()->setCurrentIndex(m_rows->index(row, 0), QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

} // namespace vocalia

#pragma once

#include <QListView>

class QAbstractProxyModel;

namespace vocalia {

class PickListModel;

// Shows a PickListModel, each row with its picture (buddyIcon) beside its
// text. The list's current row follows the model; every row the user picks,
// with the mouse or the keyboard, is reported to the model as the user's
// pick (its picked()), also when it was the current row already: the program
// makes rows current from code, and a click on such a row must still count.
class ListView : public QListView
{
    Q_OBJECT
public:
    explicit ListView(PickListModel &list, QWidget *parent = nullptr);

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showCurrent(int row);

    PickListModel &m_list;
    // The list's rows with their pictures, as this view shows them.
    QAbstractProxyModel *m_rows;
    bool m_syncing = false;
    bool m_mousePress = false;
};

} // namespace vocalia

#pragma once

#include <QListView>

namespace vocalia {

class ListControl;

// Shows a ListControl. The list's current row follows the control; a row the
// user picks is reported to the control as the user's choice (its Click).
class ListView : public QListView
{
    Q_OBJECT
public:
    explicit ListView(ListControl &list, QWidget *parent = nullptr);

private:
    void showCurrent(int row);

    ListControl &m_list;
    bool m_syncing = false;
};

} // namespace vocalia

#pragma once

#include <QListView>

namespace vocalia {

class ListControl;

// Shows a ListControl. The list's current row follows the control; every row
// the user picks, with the mouse or the keyboard, is reported to the control
// as the user's choice (its Click), also when it was the current row already:
// the program makes rows current from code, and a click on such a row must
// still count.
class ListView : public QListView
{
    Q_OBJECT
public:
    explicit ListView(ListControl &list, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showCurrent(int row);

    ListControl &m_list;
    bool m_syncing = false;
    bool m_mousePress = false;
};

} // namespace vocalia

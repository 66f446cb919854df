#pragma once

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QTreeWidget;

namespace vocalia {

class Program;

// The History window: the messages spoken in this run, newest last, with
// when, from which source and conversation, from whom and what was said. The
// search field keeps the rows holding every word typed; Enter (or a double
// click) on a row speaks that message again. It is listed afresh when it is
// opened or comes to the front again.
class HistoryWindow : public QDialog
{
    Q_OBJECT
public:
    explicit HistoryWindow(Program &program, QWidget *parent = nullptr);

    // The window kept in window, made when there is none, listed afresh
    // and brought to the front.
    static void showFor(QPointer<HistoryWindow> &window, Program &program, QWidget *parent);

    // Lists the history again, as the search field asks; the message chosen
    // stays chosen while it is listed, else the newest is.
    void refill();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Coming back to the window shows what was spoken meanwhile.
    void changeEvent(QEvent *event) override;

private:
    void speakChosen();

    Program &m_program;
    QLineEdit *m_search;
    QTreeWidget *m_list;
};

} // namespace vocalia

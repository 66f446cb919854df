#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>

class QLabel;

namespace vocalia {

// The start-up picture, shown modally for about a second. Its one-shot
// timer runs the given work (reading the proxy settings) and closes it; a
// splash closed sooner (Esc, the window manager) still runs the work once,
// so what it reads is never left unread.
class FrmSplash : public QDialog
{
    Q_OBJECT
public:
    explicit FrmSplash(std::function<void()> onTimer, QWidget *parent = nullptr);

    QLabel *lblS() const { return m_label; }
    void done(int result) override;

private:
    void Timer1_Timer();
    void runWorkOnce();

    std::function<void()> m_onTimer;
    QLabel *m_picture;
    QLabel *m_label;
    QTimer m_timer1;
    bool m_workDone = false;
};

} // namespace vocalia

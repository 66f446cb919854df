#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>

class QLabel;

namespace vocalia {

// The start-up picture, shown modally for about a second. Its one-shot
// timer runs the given work (reading the proxy settings) and closes it.
class FrmSplash : public QDialog
{
    Q_OBJECT
public:
    explicit FrmSplash(std::function<void()> onTimer, QWidget *parent = nullptr);

    QLabel *lblS() const { return m_label; }

private:
    void Timer1_Timer();

    std::function<void()> m_onTimer;
    QLabel *m_picture;
    QLabel *m_label;
    QTimer m_timer1;
};

} // namespace vocalia

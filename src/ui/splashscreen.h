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
class SplashScreen : public QDialog
{
    Q_OBJECT
public:
    explicit SplashScreen(std::function<void()> work, QWidget *parent = nullptr);

    QLabel *statusLabel() const { return m_label; }
    void done(int result) override;

private:
    void finish();
    void runWorkOnce();

    std::function<void()> m_work;
    QLabel *m_picture;
    QLabel *m_label;
    QTimer m_timer;
    bool m_workDone = false;
};

} // namespace vocalia

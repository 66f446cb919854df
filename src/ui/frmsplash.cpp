#include "ui/frmsplash.h"

#include "ui/artwork.h"

#include <QLabel>
#include <QScreen>

namespace vocalia {

FrmSplash::FrmSplash(std::function<void()> onTimer, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool), m_onTimer(std::move(onTimer))
{
    setObjectName(QStringLiteral("frmSplash"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    const int width = 360;
    setFixedSize(width + 40, width / 2 + 70);

    m_picture = new QLabel(this);
    const QPixmap picture = SplashPicture(width, devicePixelRatioF());
    m_picture->setPixmap(picture);
    const QSize pictureSize = picture.deviceIndependentSize().toSize();
    m_picture->resize(pictureSize);
    // The picture sits centred across the window.
    m_picture->move(this->width() / 2 - pictureSize.width() / 2, 12);

    m_label = new QLabel(QStringLiteral("Starting..."), this);
    m_label->setObjectName(QStringLiteral("lblS"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setGeometry(0, pictureSize.height() + 24, this->width(), 24);

    if (QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }

    m_timer1.setSingleShot(true);
    m_timer1.setInterval(1000);
    connect(&m_timer1, &QTimer::timeout, this, &FrmSplash::Timer1_Timer);
    m_timer1.start();
}

void FrmSplash::Timer1_Timer()
{
    m_timer1.stop();
    runWorkOnce();
    accept();
}

void FrmSplash::done(int result)
{
    m_timer1.stop();
    runWorkOnce();
    QDialog::done(result);
}

void FrmSplash::runWorkOnce()
{
    if (m_workDone)
        return;
    m_workDone = true;
    if (m_onTimer)
        m_onTimer();
}

} // namespace vocalia

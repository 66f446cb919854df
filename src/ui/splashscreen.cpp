#include "ui/splashscreen.h"

#include "ui/artwork.h"

#include <QLabel>
#include <QScreen>

namespace vocalia {

SplashScreen::SplashScreen(std::function<void()> work, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool), m_work(std::move(work))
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
    const QPixmap picture = splashPicture(width, devicePixelRatioF());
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

    m_timer.setSingleShot(true);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &SplashScreen::finish);
    m_timer.start();
}

void SplashScreen::finish()
{
    m_timer.stop();
    runWorkOnce();
    accept();
}

void SplashScreen::done(int result)
{
    m_timer.stop();
    runWorkOnce();
    QDialog::done(result);
}

void SplashScreen::runWorkOnce()
{
    if (m_workDone)
        return;
    m_workDone = true;
    if (m_work)
        m_work();
}

} // namespace vocalia

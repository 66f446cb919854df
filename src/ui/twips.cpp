#include "ui/twips.h"

#include "shell/mainlayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vocalia {

namespace {
const QScreen *screenOf(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}
} // namespace

double TwipsPerPixelOf(const QWidget *widget)
{
    const QScreen *screen = screenOf(widget);
    return TwipsPerPixel(screen ? screen->logicalDotsPerInchX() : 96.0);
}

QSizeF ScreenSizeInTwips(const QWidget *widget)
{
    const QScreen *screen = screenOf(widget);
    return screen ? QSizeF(screen->geometry().size()) * TwipsPerPixelOf(widget) : QSizeF(0, 0);
}

QSize TwipsToSize(const QWidget *widget, double width, double height)
{
    const double t = TwipsPerPixelOf(widget);
    return QSize(qRound(width / t), qRound(height / t));
}

void FixSizeAndCentre(QWidget *dialog, double widthTwips, double heightTwips)
{
    dialog->setFixedSize(TwipsToSize(dialog, widthTwips, heightTwips).expandedTo(dialog->minimumSizeHint()));
    CentreOnScreen(dialog);
}

void CentreOnScreen(QWidget *window)
{
    if (const QScreen *screen = screenOf(window)) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
}

} // namespace vocalia

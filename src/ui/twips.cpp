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

double twipsPerPixelOf(const QWidget *widget)
{
    const QScreen *screen = screenOf(widget);
    return twipsPerPixel(screen ? screen->logicalDotsPerInchX() : 96.0);
}

QSizeF screenSizeInTwips(const QWidget *widget)
{
    const QScreen *screen = screenOf(widget);
    return screen ? QSizeF(screen->geometry().size()) * twipsPerPixelOf(widget) : QSizeF(0, 0);
}

QSize twipsToSize(const QWidget *widget, double width, double height)
{
    const double t = twipsPerPixelOf(widget);
    return QSize(qRound(width / t), qRound(height / t));
}

void fixSizeAndCentre(QWidget *dialog, double widthTwips, double heightTwips)
{
    dialog->setFixedSize(twipsToSize(dialog, widthTwips, heightTwips).expandedTo(dialog->minimumSizeHint()));
    centreOnScreen(dialog);
}

void centreOnScreen(QWidget *window)
{
    if (const QScreen *screen = screenOf(window)) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
}

} // namespace vocalia

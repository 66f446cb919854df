#pragma once

#include <QSize>
#include <QSizeF>

class QWidget;

namespace vocalia {

// Twips per pixel on the screen the widget is on (15 at 96 dots per inch).
double twipsPerPixelOf(const QWidget *widget);
// The whole size of the widget's screen, in twips.
QSizeF screenSizeInTwips(const QWidget *widget);
// A size in twips as pixels on the widget's screen.
QSize twipsToSize(const QWidget *widget, double width, double height);
// Gives a dialog its fixed size in twips, or the least room its contents
// need when the desktop's fonts need more, and centres it on the screen.
void fixSizeAndCentre(QWidget *dialog, double widthTwips, double heightTwips);
void centreOnScreen(QWidget *window);

} // namespace vocalia

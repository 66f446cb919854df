#pragma once

#include <QSize>
#include <QSizeF>

class QWidget;

namespace vocalia {

// Twips per pixel on the screen the widget is on (15 at 96 dots per inch).
double TwipsPerPixelOf(const QWidget *widget);
// The whole size of the widget's screen, in twips.
QSizeF ScreenSizeInTwips(const QWidget *widget);
// A size in twips as pixels on the widget's screen.
QSize TwipsToSize(const QWidget *widget, double width, double height);
// Gives a dialog its fixed size in twips, or the least room its contents
// need when the desktop's fonts need more, and centres it on the screen.
void FixSizeAndCentre(QWidget *dialog, double widthTwips, double heightTwips);
void CentreOnScreen(QWidget *window);

} // namespace vocalia

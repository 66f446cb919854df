#pragma once

#include <QRect>
#include <QRectF>
#include <QString>

namespace vocalia {

// Twips per pixel on a screen with the given logical dots per inch: 15 at 96.
double twipsPerPixel(double logicalDpi);
// A rectangle in twips as whole pixels.
QRect twipsToPixels(const QRectF &twips, double twipsPerPixel);

// Where the main window's controls go for a given outer size, in twips.
// Places are relative to the client area under the menu bar, where the
// toolbar takes the top toolbarHeight twips.
struct MainLayout
{
    static constexpr double MinimumWidth = 7000;
    static constexpr double MinimumHeight = 4470;
    static constexpr double DesignToolbarHeight = 570;
    static constexpr double DesignStatusBarHeight = 252;
    static constexpr double LabelWidth = 495;

    // The size the window must be given because it was made too small;
    // equal to the size passed in when it was large enough.
    double width = 0;
    double height = 0;
    bool snapped = false;

    QRectF buddiesHeader;
    QRectF voiceHeader;
    QRectF buddyList;
    QRectF voiceList;
    QRectF speedLabel;
    QRectF speedSlider;
    QRectF pitchLabel;
    QRectF pitchSlider;
};

// Where the main window's controls go when it is resized. W and H are the
// window's outer width and height in twips.
MainLayout layOutMainWindow(double W, double H, double statusBarHeight = MainLayout::DesignStatusBarHeight,
                            double toolbarHeight = MainLayout::DesignToolbarHeight);

// What the resize handler does with the tray icon.
enum class TrayStep {
    ShowIconAndHide, // minimised with "Tray" = "1": icon in, window out of sight
    RemoveIcon,      // not minimised with "Tray" = "1"
    LeaveAlone,      // "Tray" is not "1": a minimised window stays on the task bar
};
// trayAvailable: the desktop shows tray icons. Without one the window is
// never hidden, so it cannot end up beyond the user's reach.
TrayStep trayStepFor(const QString &traySetting, bool minimized, bool trayAvailable);

} // namespace vocalia

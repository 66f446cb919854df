#pragma once

#include "shell/placement.h"

#include <QSizeF>

#include <functional>

namespace vocalia {

// What start-up asks of the main window; the window only shows things.
class StartUpView
{
public:
    virtual ~StartUpView() = default;

    // The desktop's fonts are the small ones (96 dots per inch) the window
    // was laid out for.
    virtual bool usesSmallFonts() const = 0;
    // Shows the splash modally; work runs once while it is up, however the
    // splash ends.
    virtual void showSplash(const std::function<void()> &work) = 0;
    virtual void showQuickHelp() = 0;
    virtual void showTitle(const QString &title) = 0;
    // The window's normal place and size, and the screen's size, in twips.
    virtual Placement placement() const = 0;
    virtual QSizeF screenSizeInTwips() const = 0;
    // Puts the window at the placement, never smaller than the minimum size
    // (all in twips).
    virtual void placeWindow(const Placement &placement, double minimumWidth, double minimumHeight) = 0;
};

} // namespace vocalia

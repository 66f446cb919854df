#pragma once

#include "shell/placement.h"

namespace vocalia {

// What the close sequence asks of the main window.
class CloseView
{
public:
    virtual ~CloseView() = default;

    virtual void closeTextWindow() = 0;
    // Closes the dialogs that are open, modal ones innermost first.
    virtual void closeDialogs() = 0;
    // The window's normal place and size in twips, also while it is
    // minimised or maximised.
    virtual Placement placement() const = 0;
    // Leaves a minimised or maximised state.
    virtual void showNormalState() = 0;
    // The close has ended: the busy pointer and the tray icon go, and the
    // program may end.
    virtual void finishClose() = 0;
};

} // namespace vocalia

#pragma once

#include <QString>

namespace vocalia {

// What the speech queue needs from the windows: the text window and the
// mouse pointer.
class SpeakOutView
{
public:
    virtual ~SpeakOutView() = default;

    // The "Show Text Window" menu entry is marked.
    virtual bool textWindowWanted() const = 0;
    virtual void setTextWindowWanted(bool wanted) = 0;
    // Opens the text window, modeless; it sets textWindowOpen itself.
    virtual void openTextWindow() = 0;
    // Shows the text in the open text window and repaints it at once.
    virtual void showSpokenText(const QString &text) = 0;
    virtual void setBusyPointer(bool busy) = 0;
};

} // namespace vocalia

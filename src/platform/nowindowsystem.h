#pragma once

#include "base/windowsystem.h"

namespace vocalia {

// A desktop with no messaging client windows: what the program sees until
// it can read other programs' windows on this system. Every search finds
// nothing, so the AOL sources report that the client is not loaded.
class NoWindowSystem : public WindowSystem
{
public:
    WindowHandle findWindow(const QString &windowClass) const override;
    WindowHandle findChildWindow(WindowHandle parent, const QString &windowClass,
                                 const std::optional<QString> &title) const override;
    WindowHandle nextWindow(WindowHandle window) const override;
    QString windowTitle(WindowHandle window, int maxLength) const override;
    bool hasClass(WindowHandle, const QString &) const override { return false; }
    int textLength(WindowHandle control) const override;
    QString text(WindowHandle control, int bufferSize) const override;
    int listCount(WindowHandle listBox) const override;
    int listItemLength(WindowHandle listBox, int index) const override;
    QString listItemText(WindowHandle listBox, int index, int bufferSize) const override;
    QList<ConversationView> conversationViews(WindowHandle window) const override;
};

} // namespace vocalia

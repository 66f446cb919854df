#pragma once

#include "base/windowsystem.h"

namespace vocalia {

// A desktop with no messaging client windows: what the program sees until
// it can read other programs' windows on this system. Every search finds
// nothing, so the AOL sources report that the client is not loaded.
class NoWindowSystem : public WindowSystem
{
public:
    WindowHandle FindWindow(const QString &windowClass) const override;
    WindowHandle FindChildWindow(WindowHandle parent, const QString &windowClass,
                                 const std::optional<QString> &title) const override;
    WindowHandle NextWindow(WindowHandle window) const override;
    QString WindowTitle(WindowHandle window, int maxLength) const override;
    int TextLength(WindowHandle control) const override;
    QString Text(WindowHandle control, int bufferSize) const override;
    int ListCount(WindowHandle listBox) const override;
    int ListItemLength(WindowHandle listBox, int index) const override;
    QString ListItemText(WindowHandle listBox, int index, int bufferSize) const override;
    QList<ConversationView> conversationViews(WindowHandle window) const override;
};

} // namespace vocalia

#include "platform/nowindowsystem.h"

namespace vocalia {

WindowHandle NoWindowSystem::FindWindow(const QString &) const
{
    return NoWindow;
}

WindowHandle NoWindowSystem::FindChildWindow(WindowHandle, const QString &,
                                             const std::optional<QString> &) const
{
    return NoWindow;
}

WindowHandle NoWindowSystem::NextWindow(WindowHandle) const
{
    return NoWindow;
}

QString NoWindowSystem::WindowTitle(WindowHandle, int) const
{
    return QString();
}

int NoWindowSystem::TextLength(WindowHandle) const
{
    return 0;
}

QString NoWindowSystem::Text(WindowHandle, int) const
{
    return QString();
}

int NoWindowSystem::ListCount(WindowHandle) const
{
    return 0;
}

int NoWindowSystem::ListItemLength(WindowHandle, int) const
{
    return -1;
}

QString NoWindowSystem::ListItemText(WindowHandle, int, int) const
{
    return QString();
}

QList<ConversationView> NoWindowSystem::conversationViews(WindowHandle) const
{
    return {};
}

} // namespace vocalia

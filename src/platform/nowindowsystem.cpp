/*
 * Answers each window query with the fixed value for nothing found, whatever its arguments, so a
 * search that starts here gets no handle to go on with.
 */
#include "platform/nowindowsystem.h"

namespace vocalia {

WindowHandle NoWindowSystem::findWindow(const QString &) const
{
    return NoWindow;
}

WindowHandle NoWindowSystem::findChildWindow(WindowHandle, const QString &,
                                             const std::optional<QString> &) const
{
    return NoWindow;
}

WindowHandle NoWindowSystem::nextWindow(WindowHandle) const
{
    return NoWindow;
}

QString NoWindowSystem::windowTitle(WindowHandle, int) const
{
    return QString();
}

int NoWindowSystem::textLength(WindowHandle) const
{
    return 0;
}

QString NoWindowSystem::text(WindowHandle, int) const
{
    return QString();
}

int NoWindowSystem::listCount(WindowHandle) const
{
    return 0;
}

int NoWindowSystem::listItemLength(WindowHandle, int) const
{
    // Not 0 as in textLength() and listCount(): 0 would be the length of an item with empty text,
    // while -1 says there is no such item.
    return -1;
}

QString NoWindowSystem::listItemText(WindowHandle, int, int) const
{
    return QString();
}

QList<ConversationView> NoWindowSystem::conversationViews(WindowHandle) const
{
    return {};
}

} // namespace vocalia

#include "sources/aolim/aolbuddylist.h"

#include "base/runstate.h"
#include "base/windowsystem.h"
#include "text/textcase.h"

namespace vocalia {

namespace {

constexpr int TitleLength = 255;

const QString BuddyListWindowClass = QStringLiteral("_Oscar_BuddyListWin");
const QString DialogClass = QStringLiteral("#32770");

// A buddy list line such as "Buddies (3/12)" is a group heading with counts.
bool isGroupHeading(const QString &line)
{
    return line.contains(u'(') && line.contains(u')') && line.contains(u'/');
}

WindowHandle buddyTree(const WindowSystem &windows)
{
    WindowHandle tree = NoWindow;
    if (const WindowHandle top = windows.findWindow(BuddyListWindowClass); top != NoWindow) {
        if (const WindowHandle tabs = windows.findChildWindow(top, QStringLiteral("_Oscar_TabGroup"));
            tabs != NoWindow)
            tree = windows.findChildWindow(tabs, QStringLiteral("_Oscar_Tree"));
    }
    if (tree == NoWindow) {
        WindowHandle w = windows.findWindow(DialogClass);
        while (w != NoWindow && !text::upperCase(windows.windowTitle(w, TitleLength)).contains(u"BUDDY LIST"))
            w = windows.nextWindow(w);
        if (w != NoWindow) {
            if (const WindowHandle inner = windows.findChildWindow(w, DialogClass); inner != NoWindow)
                tree = windows.findChildWindow(inner, QStringLiteral("_Oscar_Tree"));
        }
    }
    return tree;
}

} // namespace

QStringList aolBuddyListNames(const WindowSystem &windows)
{
    QStringList names;
    const WindowHandle tree = buddyTree(windows);
    if (tree == NoWindow)
        return names;
    // Item 0 is not read; the item past the end answers -1.
    const qint64 count = windows.listCount(tree);
    for (qint64 i = 1; i <= count; ++i) {
        const int index = static_cast<int>(i);
        const int length = windows.listItemLength(tree, index);
        if (length < 0)
            break;
        QString line = windows.listItemText(tree, index, length + 1);
        line.remove(QChar(0));
        if (!isGroupHeading(line))
            names.append(line);
    }
    return names;
}

void findAolScreenName(const WindowSystem &windows, RunState &state)
{
    if (!state.myScreenName.isEmpty())
        return;
    WindowHandle w = windows.findWindow(BuddyListWindowClass);
    if (w == NoWindow)
        w = windows.findWindow(DialogClass);
    while (state.myScreenName.isEmpty() && w != NoWindow && !state.stopRequested) {
        const QString title = windows.windowTitle(w, TitleLength);
        if (title.contains(u"Buddy List")) {
            const qsizetype apostrophe = title.indexOf(u'\'');
            state.myScreenName = apostrophe >= 0 ? title.first(apostrophe) : title.section(u' ', 0, 0);
        }
        w = windows.nextWindow(w);
    }
}

} // namespace vocalia

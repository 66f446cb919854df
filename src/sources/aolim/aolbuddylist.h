#pragma once

#include <QStringList>

namespace vocalia {

class WindowSystem;
struct RunState;

// The AOL client's buddy list window: its tree of names (a tab of the
// buddy list window, or a pane of a dialog titled "Buddy List"), group
// headings such as "Buddies (3/12)" left out; in the tree's order.
QStringList aolBuddyListNames(const WindowSystem &windows);

// The user's own screen name, from the buddy list window's title
// ("alice's Buddy List"); looked for only while state holds none.
void findAolScreenName(const WindowSystem &windows, RunState &state);

} // namespace vocalia

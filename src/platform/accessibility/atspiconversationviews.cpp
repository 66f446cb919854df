#include "platform/accessibility/accessibleroles.h"
#include "platform/accessibility/atspiaccessibility.h"
#include "platform/accessibility/atspicall.h"

#include <algorithm>

// How the conversations of a window that shows each in a view of its own are
// found: the tabs of its page tab list and the text of each page.

namespace vocalia {

using namespace accessibleroles;
using namespace atspidetail;

namespace {

constexpr std::size_t MaxViews = 500; // conversations read in one window
const QString TabListKey = QStringLiteral("#tabs");
const QString ViewKey = QStringLiteral("#view");

} // namespace

AtspiAccessibility::Id AtspiAccessibility::viewOfPage(const Object &page, std::uint32_t pid, bool labelsToo)
{
    return firstBelow(page, pid, [this, labelsToo](AtspiAccessible *object, int role, Call &call) {
        if (!isViewRole(role, labelsToo))
            return false;
        const auto text = GObjectRef<AtspiText>::adopt(atspi_accessible_get_text_iface(object));
        if (!text || isEditable(object) || !hasState(object, ATSPI_STATE_MULTI_LINE))
            return false;
        if (role != ATSPI_ROLE_LABEL)
            return true;
        const QString name = takeUtf8(atspi_accessible_get_name(object, call.out()));
        return !call.failed() && name.isEmpty();
    });
}

AtspiAccessibility::Id AtspiAccessibility::pageTabList(Id window, const Node &root)
{
    const auto tabsKey = std::make_tuple(window, TabListKey, QString());
    if (const auto it = m_found.find(tabsKey); it != m_found.end() && node(it->second))
        return it->second;
    const Id tabsId = firstBelow(root.object, root.pid,
                                 [](AtspiAccessible *, int role, Call &) { return isPageTabList(role); });
    if (!tabsId || !node(window))
        return 0;
    m_found[tabsKey] = tabsId;
    return tabsId;
}

std::optional<std::vector<AtspiAccessibility::PageTab>> AtspiAccessibility::pageTabs(const Node &tabs,
                                                                                     Call &call)
{
    const int count = atspi_accessible_get_child_count(tabs.object.get(), call.out());
    if (call.failed())
        return std::nullopt;
    std::vector<PageTab> tabList;
    for (int i = 0; i < count && tabList.size() < MaxViews && m_unanswering.answering(tabs.pid); ++i) {
        auto tab = Object::adopt(atspi_accessible_get_child_at_index(tabs.object.get(), i, call.out()));
        if (call.failed() || !tab)
            continue;
        const AtspiRole role = atspi_accessible_get_role(tab.get(), call.out());
        if (call.failed() || role != ATSPI_ROLE_PAGE_TAB)
            continue;
        QString name = takeUtf8(atspi_accessible_get_name(tab.get(), call.out()));
        if (!call.failed())
            tabList.push_back({std::move(tab), i, std::move(name)});
    }
    return tabList;
}

std::vector<AtspiAccessibility::View> AtspiAccessibility::conversationViews(Id window)
{
    const Node *n = node(window);
    if (!n || !m_unanswering.answering(n->pid))
        return {};
    const Node root = *n; // a copy: finding may start the table afresh
    const std::uint32_t pid = root.pid;
    const Id tabsId = pageTabList(window, root);
    const Node *t = tabsId ? node(tabsId) : nullptr;
    if (!t)
        return {};
    const Node tabs = *t;
    Call call(*this, pid);
    std::optional<std::vector<PageTab>> tabList = pageTabs(tabs, call);
    if (!tabList) {
        forget(tabsId);
        return {};
    }
    std::vector<View> views;
    Object stack; // Qt: the pages beside the tab bar, found when first needed
    bool stackSought = false;
    for (std::size_t page = 0; page < tabList->size() && m_unanswering.answering(pid); ++page) {
        PageTab &tab = (*tabList)[page];
        const Id tabId = m_handles.remember(tab.object.get(), tabs.object.get(), tab.index, pid, false);
        const auto viewKey = std::make_tuple(tabId, ViewKey, QString());
        if (const auto it = m_found.find(viewKey); it != m_found.end() && node(it->second)) {
            views.push_back({std::move(tab.name), it->second});
            continue;
        }
        Object holder;
        bool labelsToo = false;
        const int inside = atspi_accessible_get_child_count(tab.object.get(), call.out());
        if (!call.failed() && inside > 0) {
            holder = tab.object;
        } else {
            if (!stackSought) {
                stackSought = true;
                stack = pagesBeside(tabs, static_cast<int>(tabList->size()));
            }
            if (stack)
                holder = Object::adopt(
                    atspi_accessible_get_child_at_index(stack.get(), static_cast<int>(page), call.out()));
            call.failed();
            labelsToo = true;
        }
        if (!holder)
            continue;
        const Id control = viewOfPage(holder, pid, labelsToo);
        if (control && node(tabId)) {
            m_found[viewKey] = control;
            views.push_back({std::move(tab.name), control});
        }
    }
    return views;
}

AtspiAccessibility::Object AtspiAccessibility::pagesBeside(const Node &tabs, int count)
{
    // The first sibling of the tab bar with one child per tab.
    if (!tabs.parent)
        return {};
    Call call(*this, tabs.pid);
    const int siblings = atspi_accessible_get_child_count(tabs.parent.get(), call.out());
    if (call.failed())
        return {};
    for (int i = 0; i < siblings && m_unanswering.answering(tabs.pid); ++i) {
        auto sibling = Object::adopt(atspi_accessible_get_child_at_index(tabs.parent.get(), i, call.out()));
        if (call.failed() || !sibling || sibling.get() == tabs.object.get())
            continue;
        const int children = atspi_accessible_get_child_count(sibling.get(), call.out());
        if (!call.failed() && children == count)
            return sibling;
    }
    return {};
}

} // namespace vocalia

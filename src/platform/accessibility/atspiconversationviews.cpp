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

AtspiAccessibility::Id
AtspiAccessibility::firstBelow(const Object &from, std::uint32_t pid,
                               const std::function<bool(AtspiAccessible *, int role, Call &)> &fits)
{
    struct Step
    {
        Object parent; // held: a window closing meanwhile must not free it
        int index;
        int depth;
    };
    Call call(*this, pid);
    std::vector<Step> stack;
    int budget = SearchBudget;
    // No more children than the search can still look at, whatever a
    // program claims.
    auto pushChildren = [&](const Object &object, int depth) {
        const int count = atspi_accessible_get_child_count(object.get(), call.out());
        if (call.failed())
            return;
        for (int i = std::min(count, std::max(budget, 0)) - 1; i >= 0; --i)
            stack.push_back({object, i, depth});
    };
    pushChildren(from, 1);
    while (!stack.empty() && budget-- > 0 && m_unanswering.answering(pid)) {
        const Step step = stack.back();
        stack.pop_back();
        auto object =
            Object::adopt(atspi_accessible_get_child_at_index(step.parent.get(), step.index, call.out()));
        if (call.failed() || !object)
            continue;
        const AtspiRole role = atspi_accessible_get_role(object.get(), call.out());
        if (call.failed())
            continue;
        if (fits(object.get(), role, call))
            return m_handles.remember(object.get(), step.parent.get(), step.index, pid, false);
        if (step.depth < SearchDepth && searchesInside(role))
            pushChildren(object, step.depth + 1);
    }
    return 0;
}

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

std::vector<AtspiAccessibility::View> AtspiAccessibility::conversationViews(Id window)
{
    const Node *n = m_handles.node(window);
    if (!n || !m_unanswering.answering(n->pid))
        return {};
    const Node root = *n; // a copy: finding may start the table afresh
    const std::uint32_t pid = root.pid;
    const auto tabsKey = std::make_tuple(window, TabListKey, QString());
    Id tabsId = 0;
    if (const auto it = m_found.find(tabsKey); it != m_found.end() && m_handles.node(it->second))
        tabsId = it->second;
    if (!tabsId) {
        tabsId = firstBelow(root.object, pid,
                            [](AtspiAccessible *, int role, Call &) { return isPageTabList(role); });
        if (!tabsId || !m_handles.node(window))
            return {};
        m_found[tabsKey] = tabsId;
    }
    const Node *t = m_handles.node(tabsId);
    if (!t)
        return {};
    const Node tabs = *t;
    Call call(*this, pid);
    const int count = atspi_accessible_get_child_count(tabs.object.get(), call.out());
    if (call.failed()) {
        forget(tabsId);
        return {};
    }
    // The tabs, without the scroll buttons a Qt tab bar has among them.
    struct Tab
    {
        Object object;
        int index;
        QString name;
    };
    std::vector<Tab> tabList;
    for (int i = 0; i < count && tabList.size() < MaxViews && m_unanswering.answering(pid); ++i) {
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
    std::vector<View> views;
    Object stack; // Qt: the pages beside the tab bar, found when first needed
    bool stackSought = false;
    for (std::size_t page = 0; page < tabList.size() && m_unanswering.answering(pid); ++page) {
        Tab &tab = tabList[page];
        const Id tabId = m_handles.remember(tab.object.get(), tabs.object.get(), tab.index, pid, false);
        const auto viewKey = std::make_tuple(tabId, ViewKey, QString());
        if (const auto it = m_found.find(viewKey); it != m_found.end() && m_handles.node(it->second)) {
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
                stack = pagesBeside(tabs, static_cast<int>(tabList.size()));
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
        if (control && m_handles.node(tabId)) {
            m_found[viewKey] = control;
            views.push_back({std::move(tab.name), control});
        }
    }
    return views;
}

GObjectRef<AtspiAccessible> AtspiAccessibility::pagesBeside(const Node &tabs, int count)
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

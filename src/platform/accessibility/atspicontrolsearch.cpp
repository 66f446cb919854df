#include "platform/accessibility/accessibleroles.h"
#include "platform/accessibility/atspiaccessibility.h"
#include "platform/accessibility/atspicall.h"

#include <algorithm>
#include <vector>

// How a control of a class is found below a window: a walk through the
// accessible objects, depth first and in their order, within a budget of
// objects looked at.

namespace vocalia {

using namespace accessibleroles;
using namespace atspidetail;

AtspiAccessibility::Id AtspiAccessibility::walkBelow(const Object &from, std::uint32_t pid,
                                                     const Visit &visit, bool *ranOut)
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
    // Children are pushed last first, so that they are visited in order;
    // no more than the search can still look at, whatever a program claims.
    auto pushChildren = [&](const Object &object, int depth) {
        const int count = atspi_accessible_get_child_count(object.get(), call.out());
        if (call.failed())
            return;
        for (int i = std::min(count, std::max(budget, 0)) - 1; i >= 0; --i)
            stack.push_back({object, i, depth});
    };
    pushChildren(from, 1);
    Id found = 0;
    while (!stack.empty() && !found && budget-- > 0 && m_unanswering.answering(pid)) {
        const Step step = stack.back();
        stack.pop_back();
        auto object =
            Object::adopt(atspi_accessible_get_child_at_index(step.parent.get(), step.index, call.out()));
        if (call.failed() || !object)
            continue;
        const AtspiRole role = atspi_accessible_get_role(object.get(), call.out());
        if (call.failed())
            continue;
        found = visit(object, role, step.parent, step.index, call);
        if (!found && step.depth < SearchDepth && searchesInside(role))
            pushChildren(object, step.depth + 1);
    }
    if (ranOut)
        *ranOut = budget < 0;
    return found;
}

AtspiAccessibility::Id
AtspiAccessibility::firstBelow(const Object &from, std::uint32_t pid,
                               const std::function<bool(AtspiAccessible *, int role, Call &)> &fits)
{
    return walkBelow(from, pid,
                     [&](const Object &object, int role, const Object &parent, int index, Call &call) {
                         return fits(object.get(), role, call)
                                    ? m_handles.remember(object.get(), parent.get(), index, pid, false)
                                    : Id(0);
                     });
}

AtspiAccessibility::Id AtspiAccessibility::search(const Node &from, const QString &controlClass,
                                                  const std::optional<QString> &title)
{
    m_searchRanOut = false;
    const Sought sought = soughtFor(controlClass);
    if (sought == Sought::Nothing || sought == Sought::Pane)
        return 0;
    const bool matchAnyName = anyName(controlClass, title);
    const bool crlf = isRichEdit(controlClass);
    const std::uint32_t pid = from.pid;
    auto nameMatches = [&](AtspiAccessible *object, Call &call) {
        if (matchAnyName)
            return true;
        const QString name = takeUtf8(atspi_accessible_get_name(object, call.out()));
        return !call.failed() && name == *title;
    };
    // An editable text (the line typed into) is taken only when the window
    // has no read-only one: the conversation view may come after it.
    struct
    {
        Object object;
        Object parent;
        int index = -1;
    } inputBox;
    const Visit visit = [&](const Object &object, int role, const Object &parent, int index,
                            Call &call) -> Id {
        if (!isSought(sought, role))
            return 0;
        if (sought == Sought::List)
            return nameMatches(object.get(), call)
                       ? m_handles.remember(object.get(), parent.get(), index, pid, false)
                       : 0;
        if (sought != Sought::Text)
            return tabbedPane(from, object.get(), parent, index, call);
        const auto text = GObjectRef<AtspiText>::adopt(atspi_accessible_get_text_iface(object.get()));
        if (!text || !nameMatches(object.get(), call))
            return 0;
        if (!isEditable(object.get()))
            return m_handles.remember(object.get(), parent.get(), index, pid, crlf);
        if (!inputBox.object)
            inputBox = {object, parent, index};
        return 0;
    };
    Id found = walkBelow(from.object, pid, visit, &m_searchRanOut);
    if (!found && inputBox.object)
        found = m_handles.remember(inputBox.object.get(), inputBox.parent.get(), inputBox.index, pid, crlf);
    return found;
}

AtspiAccessibility::Id AtspiAccessibility::tabbedPane(const Node &from, AtspiAccessible *tabs,
                                                      const Object &parent, int index, Call &call)
{
    // GTK puts each page inside its tab; Qt keeps the pages beside the tab
    // bar, in the tab widget that holds both.
    const auto tab = Object::adopt(atspi_accessible_get_child_at_index(tabs, 0, call.out()));
    const bool pagesInTabs =
        !call.failed() && tab && atspi_accessible_get_child_count(tab.get(), call.out()) > 0;
    call.failed();
    if (pagesInTabs)
        return m_handles.remember(tabs, parent.get(), index, from.pid, false);
    AtspiAccessible *holder = parent.get();
    const bool start = holder == from.object.get();
    const int holderIndex = start ? from.index : atspi_accessible_get_index_in_parent(holder, call.out());
    call.failed();
    return m_handles.remember(holder, start ? from.parent.get() : nullptr, holderIndex, from.pid, false);
}

} // namespace vocalia

#include "platform/accessibility/accessiblehandletable.h"

#include <algorithm>
#include <utility>

namespace vocalia {

AccessibleHandleTable::AccessibleHandleTable(int kept, std::function<void()> forgettingAll)
    : m_kept(static_cast<std::size_t>(std::max(kept, 1))), m_forgettingAll(std::move(forgettingAll))
{
}

AccessibleHandleTable::Id AccessibleHandleTable::remember(AtspiAccessible *object, AtspiAccessible *parent,
                                                          int index, std::uint32_t pid, bool crlf)
{
    if (const auto it = m_ids.constFind(object); it != m_ids.constEnd()) {
        Node &n = m_nodes[it.value()];
        n.crlf = n.crlf || crlf;
        return it.value();
    }
    // Held before starting afresh: the parent may be known only through a
    // node that is about to be forgotten.
    Node n;
    n.object = GObjectRef<AtspiAccessible>::share(object);
    n.parent = GObjectRef<AtspiAccessible>::share(parent);
    if (m_nodes.size() >= m_kept)
        forgetAll();
    n.index = index;
    n.pid = pid;
    n.crlf = crlf;
    const Id id = m_nextId++;
    if (m_nextId == 0)
        m_nextId = 1;
    m_nodes.emplace(id, std::move(n));
    m_ids.insert(object, id);
    return id;
}

void AccessibleHandleTable::forget(Id id)
{
    const auto it = m_nodes.find(id);
    if (it == m_nodes.end())
        return;
    m_ids.remove(it->second.object.get());
    m_nodes.erase(it);
}

void AccessibleHandleTable::forgetAll()
{
    m_nodes.clear();
    m_ids.clear();
    if (m_forgettingAll)
        m_forgettingAll();
}

const AccessibleHandleTable::Node *AccessibleHandleTable::node(Id id) const
{
    const auto it = m_nodes.find(id);
    return it == m_nodes.end() ? nullptr : &it->second;
}

} // namespace vocalia

#pragma once

#include "platform/accessibility/gobjectref.h"

#include <QHash>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

typedef struct _AtspiAccessible AtspiAccessible;

namespace vocalia {

// The small numbers accessible objects are handed out as: the same object
// keeps its number while the table holds it, and each number holds its
// object and the parent it was found in. Past its size limit the table
// starts afresh, and numbers handed out before then find nothing.
class AccessibleHandleTable
{
public:
    using Id = std::uint32_t; // 0: none

    struct Node
    {
        GObjectRef<AtspiAccessible> object;
        GObjectRef<AtspiAccessible> parent;
        int index = -1; // where in parent it was found
        std::uint32_t pid = 0;
        bool crlf = false; // its text is given with CR LF line ends
    };

    // kept: how many objects are held before the table starts afresh.
    // forgettingAll: told whenever every number goes, so that whatever is
    // kept by number elsewhere can go with them.
    explicit AccessibleHandleTable(int kept, std::function<void()> forgettingAll = {});

    // The object's number; a new one, holding object and parent, for an
    // object not held yet. A known object keeps its node, except that crlf,
    // once set, stays.
    Id remember(AtspiAccessible *object, AtspiAccessible *parent, int index, std::uint32_t pid, bool crlf);
    void forget(Id id);
    void forgetAll();
    // Null when id is not (or no longer) held.
    const Node *node(Id id) const;
    std::size_t size() const { return m_nodes.size(); }

private:
    std::size_t m_kept;
    std::function<void()> m_forgettingAll;
    std::map<Id, Node> m_nodes;
    QHash<AtspiAccessible *, Id> m_ids;
    Id m_nextId = 1;
};

} // namespace vocalia

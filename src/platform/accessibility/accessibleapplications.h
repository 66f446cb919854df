#pragma once

#include "platform/accessibility/gobjectref.h"

#include <QDeadlineTimer>

#include <cstdint>
#include <map>

typedef struct _AtspiAccessible AtspiAccessible;

namespace vocalia {

// The programs on the accessibility bus by process id, as the registry lists
// them. This program itself is never among them: it cannot answer while it
// waits for an answer.
class AccessibleApplications
{
public:
    // ownProcess: the process left out, as this one.
    explicit AccessibleApplications(std::uint32_t ownProcess) : m_ownProcess(ownProcess) {}

    // The application object of process pid; the registry is asked again
    // for a process not among them at most once a second.
    AtspiAccessible *find(std::uint32_t pid);
    // Looked for afresh next time.
    void drop(std::uint32_t pid) { m_applications.erase(pid); }
    // Every program on the bus, by process id; the registry is asked again
    // at most once a second (a program started since is found then).
    const std::map<std::uint32_t, GObjectRef<AtspiAccessible>> &all();

private:
    void refresh();

    std::uint32_t m_ownProcess;
    std::map<std::uint32_t, GObjectRef<AtspiAccessible>> m_applications;
    // When a process not among them may be looked for again.
    std::map<std::uint32_t, QDeadlineTimer> m_lookAgain;
    // When the whole list is asked for again.
    QDeadlineTimer m_listAgain;
};

} // namespace vocalia

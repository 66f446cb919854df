#include "platform/accessibility/accessibleapplications.h"

#include "platform/accessibility/atspibus.h"
#include "platform/accessibility/glibptr.h"

#include <atspi/atspi.h>

namespace vocalia {

namespace {

using Object = GObjectRef<AtspiAccessible>;

// Roles and interfaces never change; children, names and texts are asked for
// afresh every time. States are kept as each program announces them:
// unkept, the library asks for them from inside its own handling of a
// program's announcements, and a call from inside that handling deadlocks
// libdbus on a GTK program's own connection.
constexpr auto KeptOfEachProgram =
    static_cast<AtspiCache>(ATSPI_CACHE_ROLE | ATSPI_CACHE_INTERFACES | ATSPI_CACHE_STATES);

} // namespace

AtspiAccessible *AccessibleApplications::find(std::uint32_t pid)
{
    if (const auto it = m_applications.find(pid); it != m_applications.end())
        return it->second.get();
    auto &again = m_lookAgain[pid];
    if (!again.hasExpired())
        return nullptr;
    again = QDeadlineTimer(1000);
    refresh();
    const auto it = m_applications.find(pid);
    return it == m_applications.end() ? nullptr : it->second.get();
}

const std::map<std::uint32_t, GObjectRef<AtspiAccessible>> &AccessibleApplications::all()
{
    if (m_listAgain.hasExpired())
        refresh();
    return m_applications;
}

void AccessibleApplications::refresh()
{
    m_listAgain = QDeadlineTimer(1000);
    m_applications.clear();
    const auto desktop = Object::adopt(atspi_get_desktop(0));
    if (!desktop)
        return;
    // The registry is asked each time (its cached list lags behind programs
    // that have just registered), and programs the library learns of later
    // keep what every program here keeps. Nothing kept is ever cleared: a
    // state the library no longer counts as kept is asked for from inside
    // its handling of the next announcement.
    atspi_accessible_set_cache_mask(desktop.get(), KeptOfEachProgram);
    atspibus::drain();
    GErrorPtr error;
    int count = atspi_accessible_get_child_count(desktop.get(), GErrorOut(error));
    // Right after connecting the library answers from a list the registry
    // has not sent yet.
    for (int attempt = 0; !error && count == 0 && attempt < 5; ++attempt) {
        g_usleep(20000);
        atspibus::drain();
        count = atspi_accessible_get_child_count(desktop.get(), GErrorOut(error));
    }
    if (error)
        return;
    for (int i = 0; i < count; ++i) {
        auto app = Object::adopt(atspi_accessible_get_child_at_index(desktop.get(), i, GErrorOut(error)));
        if (error || !app)
            continue;
        const std::uint32_t pid = atspi_accessible_get_process_id(app.get(), GErrorOut(error));
        if (error || pid == 0 || pid == m_ownProcess || m_applications.count(pid))
            continue;
        atspi_accessible_set_cache_mask(app.get(), KeptOfEachProgram);
        m_applications.emplace(pid, std::move(app));
    }
}

} // namespace vocalia

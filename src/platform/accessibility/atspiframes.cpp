#include "platform/accessibility/atspiaccessibility.h"
#include "platform/accessibility/atspicall.h"

#include <set>

// How the programs' top-level windows are listed from their accessible
// frames, for programs that have no X11 window to find them by.

namespace vocalia {

using namespace atspidetail;

namespace {

// A program's top-level objects are its windows (frames, dialogs, and
// plain windows a toolkit gives no role of their own, Qt's as fillers),
// beside the tool tips and menus that a toolkit lists as top-level too.
bool isWindowRole(AtspiRole role)
{
    switch (role) {
    case ATSPI_ROLE_TOOL_TIP:
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_POPUP_MENU:
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_INVALID:
        return false;
    default:
        return true;
    }
}

bool isDialogRole(AtspiRole role)
{
    return role == ATSPI_ROLE_DIALOG || role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_FILE_CHOOSER;
}

std::string busNameOfObject(AtspiAccessible *object)
{
    const AtspiObject *o = object ? &object->parent : nullptr;
    return o && o->app && o->app->bus_name ? std::string(o->app->bus_name) : std::string();
}

} // namespace

std::optional<QString> AtspiAccessibility::programName(AtspiAccessible *app, std::uint32_t pid)
{
    const std::string busName = busNameOfObject(app);
    if (const auto it = m_programNames.find(busName); it != m_programNames.end())
        return it->second;
    if (!m_unanswering.answering(pid))
        return std::nullopt;
    Call call(*this, pid);
    QString name = takeUtf8(atspi_accessible_get_name(app, call.out()));
    if (call.failed())
        return std::nullopt;
    m_programNames[busName] = name;
    return name;
}

bool AtspiAccessibility::readFrames(AtspiAccessible *app, ProgramFrames &program, bool &left)
{
    left = false;
    const std::uint32_t pid = program.pid;
    if (!m_unanswering.answering(pid))
        return false;
    Call call(*this, pid);
    const int count = atspi_accessible_get_child_count(app, call.out());
    if (call.failed()) {
        // A failure that did not take the time-out: the program is gone.
        left = m_unanswering.answering(pid);
        return false;
    }
    // No count and no word why: the library could not ask (a program that
    // stopped, whose children it no longer keeps). Its frames are not known.
    if (count < 0)
        return false;
    // Not taken for an answer: the library answers much of this from what
    // it keeps of a program that offers its objects in bulk (Qt does).
    for (int i = 0; i < count; ++i) {
        const auto window = Object::adopt(atspi_accessible_get_child_at_index(app, i, call.out()));
        if (call.failed() || !window) {
            // One closed meanwhile is just not there; a program that
            // stopped answering is not known this time.
            if (!m_unanswering.answering(pid))
                return false;
            continue;
        }
        // Roles and states are kept once known, as the program announces
        // them: asked for the first time only.
        const AtspiRole role = atspi_accessible_get_role(window.get(), call.out());
        if (call.failed()) {
            if (!m_unanswering.answering(pid))
                return false;
            continue;
        }
        if (!isWindowRole(role))
            continue;
        // The library gives no word when it could not read the states: an
        // empty set (every window has some) is a program that did not
        // answer, not a window that is not shown.
        const auto states = GObjectRef<AtspiStateSet>::adopt(atspi_accessible_get_state_set(window.get()));
        if (!states || atspi_state_set_is_empty(states.get()))
            return false;
        if (!atspi_state_set_contains(states.get(), ATSPI_STATE_VISIBLE) &&
            !atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING))
            continue;
        QString name = takeUtf8(atspi_accessible_get_name(window.get(), call.out()));
        if (call.failed()) {
            if (!m_unanswering.answering(pid))
                return false;
            continue;
        }
        Frame frame;
        frame.window = m_handles.remember(window.get(), app, i, pid, false);
        const char *path = window.get()->parent.path;
        frame.path = QByteArray(path ? path : "");
        frame.nameCut = name.size() > MostFrameName;
        frame.name = name.left(MostFrameName);
        frame.active = atspi_state_set_contains(states.get(), ATSPI_STATE_ACTIVE);
        frame.dialog = isDialogRole(role);
        program.frames.push_back(std::move(frame));
    }
    return true;
}

std::vector<AccessibleDesktop::ProgramFrames> AtspiAccessibility::frames(const QStringList &names)
{
    std::vector<ProgramFrames> found;
    if (names.isEmpty() || !available())
        return found;
    // A copy: a program that leaves is dropped from the list meanwhile.
    const auto applications = m_applications.all();
    std::set<std::string> onBus;
    for (const auto &[pid, app] : applications) {
        onBus.insert(busNameOfObject(app.get()));
        const std::optional<QString> name = programName(app.get(), pid);
        if (!name || !names.contains(*name, Qt::CaseInsensitive))
            continue;
        ProgramFrames program{pid, busNameOfObject(app.get()), *name, false, {}};
        bool left = false;
        program.answered = readFrames(app.get(), program, left);
        if (left) {
            m_applications.drop(pid);
            say(QString(), QStringLiteral("%1 (process %2) left the accessibility bus while its windows were "
                                          "listed; the other programs' windows are read as before.")
                               .arg(*name)
                               .arg(pid));
            continue;
        }
        found.push_back(std::move(program));
    }
    // Names of programs gone are not kept.
    std::erase_if(m_programNames, [&onBus](const auto &entry) { return !onBus.count(entry.first); });
    return found;
}

} // namespace vocalia

#include "platform/accessibility/accessibleframes.h"

#include "base/logcategories.h"
#include "base/transcript.h"

#include <algorithm>

namespace vocalia {

namespace {

const QString DialogClass = QStringLiteral("#32770");

} // namespace

AccessibleFrames::AccessibleFrames(AccessibleDesktop &desktop, QStringList programNames)
    : m_desktop(desktop), m_programNames(std::move(programNames))
{
    m_programNames.removeAll(DialogClass);
    m_programNames.removeDuplicates();
}

const std::vector<AccessibleFrames::Number> &
AccessibleFrames::list(const std::function<bool(std::uint32_t pid)> &hasX11Windows)
{
    const std::vector<AccessibleDesktop::ProgramFrames> programs = m_desktop.frames(m_programNames);
    std::vector<const AccessibleDesktop::ProgramFrames *> counted;
    for (const AccessibleDesktop::ProgramFrames &program : programs) {
        if (program.busName.empty() || (hasX11Windows && hasX11Windows(program.pid)))
            continue;
        for (const AccessibleDesktop::ProgramFrames *other : counted) {
            if (other->name.compare(program.name, Qt::CaseInsensitive) != 0)
                continue;
            noteOnce(QStringLiteral("same %1 %2").arg(other->pid).arg(program.pid),
                     QStringLiteral("Two programs named %1 are on the accessibility bus (processes %2 and "
                                    "%3); the windows of both are read.")
                         .arg(other->name)
                         .arg(other->pid)
                         .arg(program.pid));
        }
        counted.push_back(&program);
        noteOddities(program);
        // One that did not answer keeps the windows it had.
        if (program.answered)
            take(program);
        else
            qCDebug(logging::accessibility, "frames: process %u did not answer; its windows are kept",
                    program.pid);
    }
    // Programs gone from the bus, or found through their X11 windows now:
    // their windows go, and their numbers with them.
    std::erase_if(m_known, [&counted](const auto &entry) {
        return std::none_of(counted.begin(), counted.end(),
                            [&entry](const auto *program) { return program->busName == entry.first.first; });
    });
    m_order.clear();
    for (const AccessibleDesktop::ProgramFrames *program : counted) {
        const auto it = m_ofProgram.find(program->busName);
        if (it != m_ofProgram.end())
            m_order.insert(m_order.end(), it->second.begin(), it->second.end());
    }
    std::erase_if(m_ofProgram, [&counted](const auto &entry) {
        return std::none_of(counted.begin(), counted.end(),
                            [&entry](const auto *program) { return program->busName == entry.first; });
    });
    // Wayland has no stacking order: the window the user works in comes
    // first.
    std::stable_partition(m_order.begin(), m_order.end(), [this](Number n) {
        const Window *w = window(n);
        return w && w->active;
    });
    return m_order;
}

void AccessibleFrames::take(const AccessibleDesktop::ProgramFrames &program)
{
    std::vector<Number> numbers;
    for (std::size_t i = 0; i < program.frames.size(); ++i) {
        const AccessibleDesktop::Frame &frame = program.frames[i];
        // A frame without a path (it never has one on the bus) is told by
        // its place.
        const Key key{program.busName, frame.path.isEmpty() ? QByteArray::number(qulonglong(i)) : frame.path};
        Known &known = m_known[key];
        if (known.number == 0)
            known.number = m_next++;
        known.window = {program.pid, program.busName, program.name, frame.name, frame.active, frame.dialog};
        if (std::find(numbers.begin(), numbers.end(), known.number) == numbers.end())
            numbers.push_back(known.number);
    }
    // Its frames that closed.
    std::erase_if(m_known, [&program, &numbers](const auto &entry) {
        return entry.first.first == program.busName &&
               std::find(numbers.begin(), numbers.end(), entry.second.number) == numbers.end();
    });
    m_ofProgram[program.busName] = std::move(numbers);
}

void AccessibleFrames::noteOddities(const AccessibleDesktop::ProgramFrames &program)
{
    for (const AccessibleDesktop::Frame &frame : program.frames) {
        if (frame.name.isEmpty())
            noteOnce(QStringLiteral("unnamed %1").arg(program.pid),
                     QStringLiteral("A window of %1 (process %2) has no name on the accessibility bus; it is "
                                    "read as a window of %1 with an empty title.")
                         .arg(program.name)
                         .arg(program.pid));
        if (frame.nameCut)
            noteOnce(QStringLiteral("long %1").arg(program.pid),
                     QStringLiteral("A window of %1 (process %2) has a name of more than %3 characters; only "
                                    "its first %3 are its title.")
                         .arg(program.name)
                         .arg(program.pid)
                         .arg(AccessibleDesktop::MostFrameName));
    }
}

void AccessibleFrames::noteOnce(const QString &key, const QString &text)
{
    if (!m_saidKeys.insert(key).second)
        return;
    if (m_noted) {
        m_noted(text);
        return;
    }
    qCWarning(logging::accessibility, "%s", qPrintable(text));
    Transcript::instance().note(text);
}

const AccessibleFrames::Window *AccessibleFrames::window(Number number) const
{
    if (number == 0)
        return nullptr;
    for (const auto &[key, known] : m_known) {
        if (known.number == number)
            return &known.window;
    }
    return nullptr;
}

bool AccessibleFrames::isOfClass(const Window &window, const QString &windowClass)
{
    return (!windowClass.isEmpty() && window.programName.compare(windowClass, Qt::CaseInsensitive) == 0) ||
           (windowClass == DialogClass && window.dialog);
}

} // namespace vocalia

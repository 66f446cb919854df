#pragma once

#include "platform/accessibility/accessibledesktop.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vocalia {

// The top-level windows of the clients' programs as their accessible frames
// give them, for the programs that have no X11 window to find them by (on
// Wayland). A window's class is its program's accessible name, its process
// the program's, its title the frame's name; dialogs are told by their role.
//
// The clients' window classes are X11 classes ("konversation", "Pidgin");
// the programs' accessible names are what their toolkits make of the
// program's own name ("Konversation", "Pidgin"): a frame is of a class when
// its program's name is that class with letter case ignored.
//
// Each window keeps its number while its frame lives (a frame is known by
// its program's connection and its object's path, whatever the bus side
// calls it meanwhile); a number is never given to another window. A program
// that does not answer keeps the windows it had, so that what was read of
// them is not forgotten, until it answers again or leaves the bus. Frames
// of two programs with the same name, frames with no name or a very long
// one are all listed, with a word in the log once for each program.
class AccessibleFrames
{
public:
    using Number = std::uint32_t; // 0: none

    struct Window
    {
        std::uint32_t pid = 0;
        std::string busName;
        QString programName;
        QString title;
        bool active = false;
        bool dialog = false;
    };

    // programNames: the clients' window classes, which their programs'
    // accessible names are matched against.
    AccessibleFrames(AccessibleDesktop &desktop, QStringList programNames);

    // Lists the windows again: the active ones first, then in the order the
    // programs give them. Programs for which hasX11Windows is true are left
    // out (they are found through their X11 windows).
    const std::vector<Number> &list(const std::function<bool(std::uint32_t pid)> &hasX11Windows);
    // The windows as the last list() found them.
    const std::vector<Number> &listed() const { return m_order; }
    // Null for a number not (or no longer) listed.
    const Window *window(Number number) const;
    // Whether the window is of that class (see above; "#32770" is any
    // dialog).
    static bool isOfClass(const Window &window, const QString &windowClass);

    // What is said goes to noted instead of the log.
    void sayTo(std::function<void(const QString &text)> noted) { m_noted = std::move(noted); }

private:
    using Key = std::pair<std::string, QByteArray>; // connection, path
    struct Known
    {
        Number number = 0;
        Window window;
    };
    void take(const AccessibleDesktop::ProgramFrames &program);
    void noteOddities(const AccessibleDesktop::ProgramFrames &program);
    void noteOnce(const QString &key, const QString &text);

    AccessibleDesktop &m_desktop;
    QStringList m_programNames;
    std::map<Key, Known> m_known;
    // Each program's windows in its own order, by its connection.
    std::map<std::string, std::vector<Number>> m_ofProgram;
    std::vector<Number> m_order;
    Number m_next = 1;
    std::set<QString> m_saidKeys;
    std::function<void(const QString &)> m_noted;
};

} // namespace vocalia

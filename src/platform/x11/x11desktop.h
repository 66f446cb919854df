#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct xcb_connection_t;

namespace vocalia {

// The X server's view of the desktop's top-level windows: their stacking
// order, class, title and owning process. With an EWMH window manager the
// order is its client stacking list; without one it is the root window's
// children (mapped ones only), looking inside frames a plain reparenting
// manager may have put around them (which window is inside which frame is
// kept for a couple of seconds, as is that the window manager still runs).
// Every other answer is read from the server when asked; a window that is
// gone gives empty answers.
class X11Desktop
{
public:
    // Connects to $DISPLAY (or the display given).
    explicit X11Desktop(const QByteArray &display = QByteArray());
    ~X11Desktop();
    X11Desktop(const X11Desktop &) = delete;
    X11Desktop &operator=(const X11Desktop &) = delete;

    bool connected() const;
    // Top-level client windows, the topmost first.
    std::vector<std::uint32_t> topLevelWindows() const;
    // WM_CLASS: the instance name and the class name.
    std::pair<QString, QString> windowClass(std::uint32_t window) const;
    // _NET_WM_WINDOW_TYPE says dialog.
    bool isDialog(std::uint32_t window) const;
    // _NET_WM_NAME, else WM_NAME; at most maxLength UTF-16 units, read no
    // further than needed for that.
    QString title(std::uint32_t window, int maxLength) const;
    // Whether the window is still there.
    bool exists(std::uint32_t window) const;
    // Whether an answer of the server since the last list of top-level
    // windows said that this window is gone; asks nothing.
    bool knownGone(std::uint32_t window) const { return m_gone.count(window) != 0; }
    // _NET_WM_PID.
    std::optional<std::uint32_t> processId(std::uint32_t window) const;

    // What a window keeps while it lives: its class, process and whether it
    // is a dialog.
    struct WindowFacts
    {
        std::pair<QString, QString> windowClass;
        std::optional<std::uint32_t> pid;
        bool dialog = false;
    };
    // The facts of each window, in the same order, asked for all at once:
    // one wait for the server however many windows there are.
    std::vector<WindowFacts> windowFacts(const std::vector<std::uint32_t> &windows) const;

private:
    struct Property
    {
        QByteArray data;
        std::uint32_t type = 0;
        std::uint8_t format = 0;
    };
    std::optional<Property> property(std::uint32_t window, std::uint32_t atom, std::uint32_t maxBytes) const;
    // The same in two steps, so that many requests go out before the first
    // reply is waited for.
    std::uint32_t askProperty(std::uint32_t window, std::uint32_t atom, std::uint32_t maxBytes) const;
    std::optional<Property> takeProperty(std::uint32_t request, std::uint32_t maxBytes) const;
    static std::pair<QString, QString> classIn(const std::optional<Property> &p);
    bool dialogIn(const std::optional<Property> &p) const;
    static std::optional<std::uint32_t> pidIn(const std::optional<Property> &p);
    static std::vector<std::uint32_t> windowsIn(const std::optional<Property> &p);
    std::vector<std::uint32_t> windowList(std::uint32_t window, std::uint32_t atom) const;
    // check: the root's _NET_SUPPORTING_WM_CHECK.
    bool managedByWindowManager(const std::vector<std::uint32_t> &check) const;
    std::vector<std::uint32_t> rootChildren() const;
    std::optional<std::uint32_t> clientInside(std::uint32_t frame, int depth) const;

    // Without a window manager: the client window found in each root child,
    // kept for a couple of seconds while the child is there.
    struct ClientOf
    {
        std::optional<std::uint32_t> client;
        QDeadlineTimer valid;
    };
    mutable std::unordered_map<std::uint32_t, ClientOf> m_clientOf;
    // Windows the server answered were gone, since the last list.
    mutable std::unordered_set<std::uint32_t> m_gone;
    // The window manager's check window as last found pointing at itself:
    // checked again after a couple of seconds.
    mutable std::uint32_t m_managerCheck = 0;
    mutable QDeadlineTimer m_managerCheckValid;

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    struct Atoms
    {
        std::uint32_t netClientListStacking, netSupportingWmCheck, netWmName, utf8String, netWmPid,
            netWmWindowType, netWmWindowTypeDialog, wmState;
    } m_atoms{};
};

} // namespace vocalia

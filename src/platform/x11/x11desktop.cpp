#include "platform/x11/x11desktop.h"

#include <QList>

#include "platform/x11/xcbconnection.h"

#include <algorithm>
#include <cstring>

namespace vocalia {

namespace {

constexpr int ClientKeptMs = 2000;
constexpr std::uint32_t WindowListBytes = 4 * 65536;
constexpr std::uint32_t ClassBytes = 1024;

} // namespace

X11Desktop::X11Desktop(const QByteArray &display)
{
    const xcb_screen_t *screen = connectXcb(display, m_connection);
    if (!screen)
        return;
    m_root = screen->root;
    m_atoms = {internAtom(m_connection, "_NET_CLIENT_LIST_STACKING"),
               internAtom(m_connection, "_NET_SUPPORTING_WM_CHECK"),
               internAtom(m_connection, "_NET_WM_NAME"),
               internAtom(m_connection, "UTF8_STRING"),
               internAtom(m_connection, "_NET_WM_PID"),
               internAtom(m_connection, "_NET_WM_WINDOW_TYPE"),
               internAtom(m_connection, "_NET_WM_WINDOW_TYPE_DIALOG"),
               internAtom(m_connection, "WM_STATE")};
}

X11Desktop::~X11Desktop()
{
    xcb_disconnect(m_connection);
}

bool X11Desktop::connected() const
{
    return m_root != 0 && !xcb_connection_has_error(m_connection);
}

std::uint32_t X11Desktop::askProperty(std::uint32_t window, std::uint32_t atom, std::uint32_t maxBytes) const
{
    if (!connected() || atom == XCB_ATOM_NONE)
        return 0;
    // The length is counted in 32-bit units.
    const std::uint32_t units = std::max<std::uint32_t>(1, (maxBytes + 3) / 4);
    return xcb_get_property(m_connection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, units).sequence;
}

std::optional<X11Desktop::Property> X11Desktop::takeProperty(std::uint32_t request,
                                                             std::uint32_t maxBytes) const
{
    if (request == 0)
        return std::nullopt;
    xcb_generic_error_t *failed = nullptr;
    auto reply = ownXcb(xcb_get_property_reply(m_connection, xcb_get_property_cookie_t{request}, &failed));
    if (const auto error = ownXcb(failed); error && error->error_code == XCB_WINDOW)
        m_gone.insert(error->resource_id);
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    Property p;
    const int length = xcb_get_property_value_length(reply.get());
    p.data = QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                        std::min<qsizetype>(length, maxBytes));
    p.type = reply->type;
    p.format = reply->format;
    return p;
}

std::optional<X11Desktop::Property> X11Desktop::property(std::uint32_t window, std::uint32_t atom,
                                                         std::uint32_t maxBytes) const
{
    return takeProperty(askProperty(window, atom, maxBytes), maxBytes);
}

std::vector<std::uint32_t> X11Desktop::windowsIn(const std::optional<Property> &p)
{
    std::vector<std::uint32_t> windows;
    if (!p || p->format != 32)
        return windows;
    windows.resize(static_cast<std::size_t>(p->data.size()) / 4);
    // An empty list (a window manager managing nothing yet) has no data to
    // copy from, and memcpy must not be handed null.
    if (!windows.empty())
        std::memcpy(windows.data(), p->data.constData(), windows.size() * 4);
    return windows;
}

std::vector<std::uint32_t> X11Desktop::windowList(std::uint32_t window, std::uint32_t atom) const
{
    return windowsIn(property(window, atom, WindowListBytes));
}

bool X11Desktop::managedByWindowManager(const std::vector<std::uint32_t> &check) const
{
    // A window manager that has gone leaves its properties behind; its check
    // window, pointing at itself, shows that it still runs.
    if (check.empty())
        return false;
    if (check.front() == m_managerCheck && !m_managerCheckValid.hasExpired())
        return true;
    const auto self = windowList(check.front(), m_atoms.netSupportingWmCheck);
    const bool running = !self.empty() && self.front() == check.front();
    m_managerCheck = running ? check.front() : 0;
    m_managerCheckValid = QDeadlineTimer(ClientKeptMs);
    return running;
}

std::vector<std::uint32_t> X11Desktop::rootChildren() const
{
    std::vector<std::uint32_t> children;
    auto tree = ownXcb(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return children;
    const xcb_window_t *list = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // All attribute requests go out before the first reply is awaited.
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        cookies.push_back(xcb_get_window_attributes(m_connection, list[i]));
    for (int i = 0; i < count; ++i) {
        auto attributes = ownXcb(
            xcb_get_window_attributes_reply(m_connection, cookies[static_cast<std::size_t>(i)], nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect)
            children.push_back(list[i]);
    }
    return children;
}

std::optional<std::uint32_t> X11Desktop::clientInside(std::uint32_t frame, int depth) const
{
    if (property(frame, XCB_ATOM_WM_CLASS, 4) || property(frame, m_atoms.wmState, 4))
        return frame;
    if (depth == 0)
        return std::nullopt;
    auto tree = ownXcb(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, frame), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_window_t *list = xcb_query_tree_children(tree.get());
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
        if (auto client = clientInside(list[i], depth - 1))
            return client;
    }
    return std::nullopt;
}

std::vector<std::uint32_t> X11Desktop::topLevelWindows() const
{
    std::vector<std::uint32_t> windows;
    if (!connected())
        return windows;
    // What comes now is newer than anything the server said of a window.
    m_gone.clear();
    // The window manager's check window and its list go out together.
    const std::uint32_t askedCheck = askProperty(m_root, m_atoms.netSupportingWmCheck, WindowListBytes);
    const std::uint32_t askedStacking = askProperty(m_root, m_atoms.netClientListStacking, WindowListBytes);
    const auto check = windowsIn(takeProperty(askedCheck, WindowListBytes));
    windows = windowsIn(takeProperty(askedStacking, WindowListBytes));
    if (managedByWindowManager(check)) {
        if (!windows.empty()) {
            std::reverse(windows.begin(), windows.end()); // the list runs bottom to top
            return windows;
        }
    }
    windows.clear();
    const auto children = rootChildren();
    std::erase_if(m_clientOf, [&children](const auto &entry) {
        return std::find(children.begin(), children.end(), entry.first) == children.end();
    });
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        ClientOf &known = m_clientOf[*it];
        if (known.valid.hasExpired()) {
            known.client = clientInside(*it, 2);
            known.valid = QDeadlineTimer(ClientKeptMs);
        }
        if (known.client)
            windows.push_back(*known.client);
    }
    return windows;
}

std::pair<QString, QString> X11Desktop::classIn(const std::optional<Property> &p)
{
    if (!p || p->format != 8)
        return {};
    const QList<QByteArray> parts = p->data.split('\0');
    return {QString::fromLocal8Bit(parts.value(0)), QString::fromLocal8Bit(parts.value(1))};
}

bool X11Desktop::dialogIn(const std::optional<Property> &p) const
{
    const auto types = windowsIn(p);
    return std::find(types.begin(), types.end(), m_atoms.netWmWindowTypeDialog) != types.end();
}

std::optional<std::uint32_t> X11Desktop::pidIn(const std::optional<Property> &p)
{
    if (!p || p->format != 32 || p->data.size() < 4)
        return std::nullopt;
    std::uint32_t pid = 0;
    std::memcpy(&pid, p->data.constData(), 4);
    return pid;
}

std::pair<QString, QString> X11Desktop::windowClass(std::uint32_t window) const
{
    return classIn(property(window, XCB_ATOM_WM_CLASS, ClassBytes));
}

bool X11Desktop::isDialog(std::uint32_t window) const
{
    return dialogIn(property(window, m_atoms.netWmWindowType, WindowListBytes));
}

std::vector<X11Desktop::WindowFacts> X11Desktop::windowFacts(const std::vector<std::uint32_t> &windows) const
{
    struct Asked
    {
        std::uint32_t windowClass, pid, type;
    };
    std::vector<Asked> asked;
    asked.reserve(windows.size());
    for (const std::uint32_t w : windows)
        asked.push_back({askProperty(w, XCB_ATOM_WM_CLASS, ClassBytes), askProperty(w, m_atoms.netWmPid, 4),
                         askProperty(w, m_atoms.netWmWindowType, WindowListBytes)});
    std::vector<WindowFacts> facts;
    facts.reserve(windows.size());
    for (const Asked &a : asked) {
        WindowFacts f;
        f.windowClass = classIn(takeProperty(a.windowClass, ClassBytes));
        f.pid = pidIn(takeProperty(a.pid, 4));
        f.dialog = dialogIn(takeProperty(a.type, WindowListBytes));
        facts.push_back(std::move(f));
    }
    return facts;
}

QString X11Desktop::title(std::uint32_t window, int maxLength) const
{
    if (maxLength <= 0)
        return QString();
    // A UTF-16 unit takes at most three bytes of UTF-8 (four for a pair).
    const std::uint32_t bytes =
        static_cast<std::uint32_t>(std::min<qint64>(qint64(maxLength) * 3 + 4, 1 << 28));
    QString title;
    if (const auto netName = property(window, m_atoms.netWmName, bytes); netName && netName->format == 8) {
        title = QString::fromUtf8(netName->data);
    } else if (const auto name = property(window, XCB_ATOM_WM_NAME, bytes); name && name->format == 8) {
        title = name->type == m_atoms.utf8String ? QString::fromUtf8(name->data)
                                                 : QString::fromLatin1(name->data);
    }
    if (title.size() > maxLength) {
        title.truncate(maxLength);
        if (title.back().isHighSurrogate())
            title.chop(1);
    }
    return title;
}

bool X11Desktop::exists(std::uint32_t window) const
{
    if (!connected())
        return false;
    return ownXcb(xcb_get_window_attributes_reply(
               m_connection, xcb_get_window_attributes(m_connection, window), nullptr)) != nullptr;
}

std::optional<std::uint32_t> X11Desktop::processId(std::uint32_t window) const
{
    return pidIn(property(window, m_atoms.netWmPid, 4));
}

} // namespace vocalia

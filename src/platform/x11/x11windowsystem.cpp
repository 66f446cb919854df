#include "platform/x11/x11windowsystem.h"

#include "platform/accessibility/helperaccessibility.h"

#include <algorithm>
#include <limits>
#include <set>
#include <tuple>

namespace vocalia {

namespace {

// Controls are the accessibility side's numbers with the top bit set; an X
// window is its 32-bit number.
constexpr std::uint64_t ControlFlag = std::uint64_t(1) << 63;
// Frames found on the accessibility bus are their numbers with this bit set.
constexpr std::uint64_t FrameFlag = std::uint64_t(1) << 62;
constexpr int TitleMatched = 4096;
constexpr int ItemsKeptMs = 2000;
constexpr int FactsKeptMs = 2000;
// A pass walks the windows within a few milliseconds of listing them: a
// window on that fresh list is taken to exist unless an answer since said it
// is gone, instead of asking the server again for each window on every tick.
constexpr int WalkTrustedMs = 100;

const QString DialogClass = QStringLiteral("#32770");

QString cut(QString text, int bufferSize)
{
    const qsizetype room = bufferSize > 0 ? bufferSize - 1 : 0;
    if (text.size() > room)
        text.truncate(room);
    return text;
}

} // namespace

X11WindowSystem::X11WindowSystem(ClientWindows clients, const QByteArray &display, int accessibilityTimeoutMs,
                                 int controlsKept)
    : X11WindowSystem(std::move(clients), display,
                      std::make_unique<HelperAccessibility>(accessibilityTimeoutMs, controlsKept))
{
}

X11WindowSystem::X11WindowSystem(ClientWindows clients, const QByteArray &display,
                                 std::unique_ptr<AccessibleDesktop> accessibility)
    : m_clients(std::move(clients)), m_x11(display), m_accessibility(std::move(accessibility))
{
}

bool X11WindowSystem::isControl(WindowHandle h)
{
    return (static_cast<std::uint64_t>(h) & ControlFlag) != 0;
}

bool X11WindowSystem::isFrame(WindowHandle h)
{
    return !isControl(h) && (static_cast<std::uint64_t>(h) & FrameFlag) != 0;
}

WindowHandle X11WindowSystem::frameHandle(AccessibleFrames::Number number)
{
    return number ? WindowHandle{FrameFlag | number} : NoWindow;
}

std::uint32_t X11WindowSystem::xid(WindowHandle h)
{
    return isControl(h) || isFrame(h) ? 0 : static_cast<std::uint32_t>(static_cast<std::uint64_t>(h));
}

void X11WindowSystem::findFramesToo()
{
    QStringList programs = m_clients.viewClients;
    for (const ControlHome &home : m_clients.controlHomes)
        programs += home.windowClasses;
    m_frames = std::make_unique<AccessibleFrames>(*m_accessibility, programs);
}

const AccessibleFrames::Window *X11WindowSystem::frame(WindowHandle h) const
{
    if (!m_frames || !isFrame(h))
        return nullptr;
    return m_frames->window(
        static_cast<AccessibleFrames::Number>(static_cast<std::uint64_t>(h) & ~FrameFlag));
}

void X11WindowSystem::listFrames() const
{
    if (!m_frames)
        return;
    std::set<std::uint32_t> withX11Windows;
    for (const std::uint32_t w : m_walk) {
        if (const std::optional<std::uint32_t> pid = facts(w).pid)
            withX11Windows.insert(*pid);
    }
    m_frames->list([&withX11Windows](std::uint32_t pid) { return withX11Windows.count(pid) != 0; });
}

WindowHandle X11WindowSystem::firstFrame() const
{
    return m_frames && !m_frames->listed().empty() ? frameHandle(m_frames->listed().front()) : NoWindow;
}

AccessibleDesktop::Id X11WindowSystem::controlId(WindowHandle h)
{
    return isControl(h) ? static_cast<std::uint64_t>(h) & ~ControlFlag : 0;
}

WindowHandle X11WindowSystem::controlHandle(AccessibleDesktop::Id id)
{
    return id ? WindowHandle{ControlFlag | id} : NoWindow;
}

const X11WindowSystem::WindowFacts &X11WindowSystem::facts(std::uint32_t window) const
{
    WindowFacts &f = m_facts[window];
    if (f.valid.hasExpired())
        refreshFacts({window});
    return f;
}

void X11WindowSystem::refreshFacts(const std::vector<std::uint32_t> &windows) const
{
    std::vector<std::uint32_t> stale;
    for (const std::uint32_t w : windows) {
        if (m_facts[w].valid.hasExpired())
            stale.push_back(w);
    }
    if (stale.empty())
        return;
    // One wait for the server for all of them.
    std::vector<X11Desktop::WindowFacts> found = m_x11.windowFacts(stale);
    for (std::size_t i = 0; i < stale.size() && i < found.size(); ++i) {
        WindowFacts &f = m_facts[stale[i]];
        std::tie(f.instance, f.className) = std::move(found[i].windowClass);
        f.pid = found[i].pid;
        f.dialog = found[i].dialog;
        f.valid = QDeadlineTimer(FactsKeptMs);
    }
}

WindowHandle X11WindowSystem::findWindow(const QString &windowClass) const
{
    m_walk = m_x11.topLevelWindows();
    m_walkFresh = QDeadlineTimer(WalkTrustedMs);
    // Windows that are gone are forgotten, so that a number the server
    // hands out again is never taken for the old window.
    std::erase_if(m_facts, [this](const auto &entry) {
        return std::find(m_walk.begin(), m_walk.end(), entry.first) == m_walk.end();
    });
    refreshFacts(m_walk);
    listFrames();
    for (const std::uint32_t w : m_walk) {
        if (isOfClass(facts(w), windowClass))
            return WindowHandle{w};
    }
    for (WindowHandle w = firstFrame(); w != NoWindow; w = nextWindow(w)) {
        if (AccessibleFrames::isOfClass(*frame(w), windowClass))
            return w;
    }
    return NoWindow;
}

bool X11WindowSystem::isOfClass(const WindowFacts &f, const QString &windowClass)
{
    return f.instance == windowClass || f.className == windowClass ||
           (windowClass == DialogClass && f.dialog);
}

bool X11WindowSystem::holds(const std::function<bool(const QString &)> &isOfClass,
                            const QString &controlClass) const
{
    // On this desktop nearly every program's window has text objects, lists
    // and tabs: a control is looked for only in the windows of the client
    // that has it.
    for (const ControlHome &home : m_clients.controlHomes) {
        if (controlClass != home.controlClass)
            continue;
        return std::any_of(home.windowClasses.begin(), home.windowClasses.end(), isOfClass);
    }
    return false;
}

bool X11WindowSystem::keepsViews(const std::function<bool(const QString &)> &isOfClass) const
{
    return std::any_of(m_clients.viewClients.begin(), m_clients.viewClients.end(), isOfClass);
}

AccessibleDesktop::Id X11WindowSystem::accessibleRoot(WindowHandle window,
                                                      const std::optional<QString> &controlClass) const
{
    const auto wanted = [this, &controlClass](const std::function<bool(const QString &)> &ofClass) {
        return controlClass ? holds(ofClass, *controlClass) : keepsViews(ofClass);
    };
    // A frame is found again by its title, as an X11 window's is: that asks
    // the program itself whether it is still there, where the library may
    // answer from what it keeps of a program that no longer answers.
    if (const AccessibleFrames::Window *f = frame(window)) {
        if (!wanted([f](const QString &c) { return AccessibleFrames::isOfClass(*f, c); }))
            return 0;
        return m_accessibility->windowRoot(f->pid, f->title, f->programName);
    }
    if (window == NoWindow || isControl(window) || isFrame(window))
        return 0;
    const std::uint32_t w = xid(window);
    const WindowFacts &f = facts(w);
    if (!f.pid || !wanted([&f](const QString &c) { return isOfClass(f, c); }))
        return 0;
    return m_accessibility->windowRoot(*f.pid, m_x11.title(w, TitleMatched), f.className);
}

WindowHandle X11WindowSystem::nextWindow(WindowHandle window) const
{
    if (window == NoWindow)
        return NoWindow;
    if (isControl(window))
        return controlHandle(m_accessibility->nextSibling(controlId(window)));
    if (isFrame(window)) {
        if (!m_frames)
            return NoWindow;
        const std::vector<AccessibleFrames::Number> &order = m_frames->listed();
        auto at =
            std::find(order.begin(), order.end(),
                      static_cast<AccessibleFrames::Number>(static_cast<std::uint64_t>(window) & ~FrameFlag));
        return at == order.end() || ++at == order.end() ? NoWindow : frameHandle(*at);
    }
    auto at = std::find(m_walk.begin(), m_walk.end(), xid(window));
    // A window that has gone has no place in the order any more.
    const bool listed = at != m_walk.end() && !m_walkFresh.hasExpired();
    if (listed ? m_x11.knownGone(xid(window)) : !m_x11.exists(xid(window)))
        return NoWindow;
    if (at == m_walk.end()) {
        m_walk = m_x11.topLevelWindows();
        m_walkFresh = QDeadlineTimer(WalkTrustedMs);
        at = std::find(m_walk.begin(), m_walk.end(), xid(window));
    }
    if (at == m_walk.end())
        return NoWindow;
    // The frames come after the X11 windows.
    if (++at == m_walk.end())
        return firstFrame();
    return WindowHandle{*at};
}

QString X11WindowSystem::windowTitle(WindowHandle window, int maxLength) const
{
    if (window == NoWindow || maxLength <= 0)
        return QString();
    if (isControl(window))
        return m_accessibility->name(controlId(window)).left(maxLength);
    if (isFrame(window)) {
        const AccessibleFrames::Window *f = frame(window);
        return f ? f->title.left(maxLength) : QString();
    }
    return m_x11.title(xid(window), maxLength);
}

WindowHandle X11WindowSystem::findChildWindow(WindowHandle parent, const QString &windowClass,
                                              const std::optional<QString> &title) const
{
    if (parent == NoWindow)
        return NoWindow;
    const AccessibleDesktop::Id from =
        isControl(parent) ? controlId(parent) : accessibleRoot(parent, windowClass);
    return controlHandle(m_accessibility->findControl(from, windowClass, title));
}

std::optional<QString> X11WindowSystem::textOf(WindowHandle control) const
{
    if (control == NoWindow)
        return std::nullopt;
    if (!isControl(control))
        return windowTitle(control, std::numeric_limits<int>::max() / 4);
    // A program holding megabytes costs no more than LongestText to read
    // and keep.
    TextSince read = m_accessibility->textSince(controlId(control), QString(), -1, LongestText);
    if (read.end < 0)
        return std::nullopt;
    return std::move(read.text);
}

TextSince X11WindowSystem::textSince(WindowHandle control, const QString &seen, qint64 seenEnd) const
{
    m_pendingControl = NoWindow;
    m_pendingText.clear();
    if (control == NoWindow || !isControl(control))
        return WindowSystem::textSince(control, seen, seenEnd);
    return m_accessibility->textSince(controlId(control), seen, seenEnd, MostCharactersRead);
}

int X11WindowSystem::textLength(WindowHandle control) const
{
    auto text = textOf(control);
    if (!text || text->isEmpty()) {
        m_pendingControl = NoWindow;
        m_pendingText.clear();
        return 0;
    }
    // Kept for the read that follows, and only for that.
    m_pendingControl = control;
    m_pendingText = std::move(*text);
    return static_cast<int>(std::min<qsizetype>(m_pendingText.size(), std::numeric_limits<int>::max() - 1));
}

QString X11WindowSystem::text(WindowHandle control, int bufferSize) const
{
    QString text;
    if (control != NoWindow && control == m_pendingControl) {
        text = std::move(m_pendingText);
    } else {
        text = textOf(control).value_or(QString());
    }
    m_pendingControl = NoWindow;
    m_pendingText.clear();
    return cut(std::move(text), bufferSize);
}

const QStringList *X11WindowSystem::items(WindowHandle listBox, bool fresh) const
{
    if (!isControl(listBox))
        return nullptr;
    if (fresh || listBox != m_itemsList || m_itemsValid.hasExpired()) {
        m_itemsList = NoWindow;
        auto read = m_accessibility->listItems(controlId(listBox));
        if (!read)
            return nullptr;
        m_items = std::move(*read);
        m_itemsList = listBox;
        m_itemsValid = QDeadlineTimer(ItemsKeptMs);
    }
    return &m_items;
}

int X11WindowSystem::listCount(WindowHandle listBox) const
{
    const QStringList *list = items(listBox, true);
    return list ? static_cast<int>(list->size()) : 0;
}

int X11WindowSystem::listItemLength(WindowHandle listBox, int index) const
{
    const QStringList *list = items(listBox, false);
    if (!list || index < 0 || index >= list->size())
        return -1;
    return static_cast<int>(list->at(index).size());
}

QString X11WindowSystem::listItemText(WindowHandle listBox, int index, int bufferSize) const
{
    const QStringList *list = items(listBox, false);
    if (!list || index < 0 || index >= list->size())
        return QString();
    return cut(list->at(index), bufferSize);
}

bool X11WindowSystem::hasClass(WindowHandle window, const QString &windowClass) const
{
    if (const AccessibleFrames::Window *f = frame(window))
        return AccessibleFrames::isOfClass(*f, windowClass);
    return window != NoWindow && !isControl(window) && !isFrame(window) &&
           isOfClass(facts(xid(window)), windowClass);
}

QList<ConversationView> X11WindowSystem::conversationViews(WindowHandle window) const
{
    if (window == NoWindow || isControl(window) || (!isFrame(window) && !m_x11.exists(xid(window))))
        return {};
    const AccessibleDesktop::Id root = accessibleRoot(window, std::nullopt);
    if (!root)
        return {};
    QList<ConversationView> views;
    for (AccessibleDesktop::View &view : m_accessibility->conversationViews(root))
        views.append({std::move(view.name), controlHandle(view.control)});
    return views;
}

std::vector<AccessibleProgram> X11WindowSystem::programsWith(const QString &windowClass) const
{
    // Not through findWindow: a pass that is walking the windows may be
    // waiting for speech while this runs.
    std::vector<AccessibleProgram> programs;
    const std::vector<std::uint32_t> windows = m_x11.topLevelWindows();
    refreshFacts(windows);
    for (const std::uint32_t w : windows) {
        const WindowFacts &f = facts(w);
        if (!f.pid || !isOfClass(f, windowClass) ||
            std::any_of(programs.begin(), programs.end(),
                        [&f](const AccessibleProgram &known) { return known.pid == *f.pid; }))
            continue;
        std::string busName = m_accessibility->busNameOf(*f.pid);
        if (!busName.empty())
            programs.push_back({std::move(busName), *f.pid});
    }
    if (!m_frames)
        return programs;
    // The programs with frames of that class and no X11 window, asked of the
    // bus itself: the walk's list of frames stays as the pass saw it.
    for (const AccessibleDesktop::ProgramFrames &program : m_accessibility->frames({windowClass})) {
        const bool withX11Windows =
            std::any_of(windows.begin(), windows.end(),
                        [this, &program](std::uint32_t w) { return facts(w).pid == program.pid; });
        if (!withX11Windows && !program.busName.empty() && !program.frames.empty())
            programs.push_back({program.busName, program.pid});
    }
    return programs;
}

bool X11WindowSystem::watchChanges(const QString &windowClass, std::function<void()> changed)
{
    m_changeWatch.reset();
    if (windowClass.isEmpty() || !changed || (!m_x11.connected() && !m_frames))
        return false;
    // A program that announces something answers again, if it stopped.
    m_changeWatch = std::make_unique<AtspiChangeWatch>(
        [this, windowClass] { return programsWith(windowClass); }, std::move(changed),
        [this](std::uint32_t pid) { m_accessibility->heardFrom(pid); });
    if (!m_changeWatch->listening())
        m_changeWatch.reset();
    return m_changeWatch != nullptr;
}

Announcing X11WindowSystem::announcing(WindowHandle window) const
{
    if (!m_changeWatch || !m_changeWatch->listening() || isControl(window) || window == NoWindow)
        return Announcing::No;
    const AccessibleFrames::Window *f = frame(window);
    if (isFrame(window) && !f)
        return Announcing::No;
    const std::optional<std::uint32_t> pid = f ? std::optional(f->pid) : facts(xid(window)).pid;
    if (!pid || !m_changeWatch->follows(*pid))
        return Announcing::No;
    return m_changeWatch->heardTextFrom(*pid) ? Announcing::Heard : Announcing::Followed;
}

} // namespace vocalia

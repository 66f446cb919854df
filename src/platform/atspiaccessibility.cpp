#include "platform/atspiaccessibility.h"

#include "base/transcript.h"
#include "platform/gobjectref.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QtGlobal>

#include <atspi/atspi.h>
#include <unistd.h>

#include <vector>

namespace vocalia {

namespace {

using Object = GObjectRef<AtspiAccessible>;

constexpr int SearchBudget = 800; // objects looked at in one control search
constexpr int SearchDepth = 24;
constexpr int MaxListItems = 20000;
constexpr qsizetype TitleCompared = 4096;
constexpr int MissingGraceMs = 5000;

// Roles and interfaces never change; children, names and texts are asked for
// afresh every time. States are kept as each program announces them:
// unkept, the library asks for them from inside its own handling of a
// program's announcements, and a call from inside that handling deadlocks
// libdbus on a GTK program's own connection.
constexpr auto KeptOfEachProgram =
    static_cast<AtspiCache>(ATSPI_CACHE_ROLE | ATSPI_CACHE_INTERFACES | ATSPI_CACHE_STATES);

const QString AteClass = QStringLiteral("WndAte32Class");
const QString AteTitle = QStringLiteral("AteWindow");
const QString TabGroupClass = QStringLiteral("_Oscar_TabGroup");
const QString TreeClass = QStringLiteral("_Oscar_Tree");
const QString DialogClass = QStringLiteral("#32770");

bool IsRichEdit(const QString &controlClass)
{
    return controlClass == QLatin1String("RichEdit20A") || controlClass == QLatin1String("RichEdit20W");
}

bool IsTextRole(AtspiRole role)
{
    switch (role) {
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_EDITBAR:
    case ATSPI_ROLE_TERMINAL:
    case ATSPI_ROLE_PARAGRAPH:
        return true;
    default:
        return false;
    }
}

bool IsListRole(AtspiRole role)
{
    switch (role) {
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
    case ATSPI_ROLE_TABLE:
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
        return true;
    default:
        return false;
    }
}

bool IsHeaderOrBar(AtspiRole role)
{
    switch (role) {
    case ATSPI_ROLE_TABLE_COLUMN_HEADER:
    case ATSPI_ROLE_TABLE_ROW_HEADER:
    case ATSPI_ROLE_COLUMN_HEADER:
    case ATSPI_ROLE_ROW_HEADER:
    case ATSPI_ROLE_HEADER:
    case ATSPI_ROLE_SCROLL_BAR:
        return true;
    default:
        return false;
    }
}

// Text controls a user types into; the conversation view is read-only.
bool IsEditable(AtspiAccessible *object)
{
    const auto states = GObjectRef<AtspiStateSet>::adopt(atspi_accessible_get_state_set(object));
    return states && atspi_state_set_contains(states.get(), ATSPI_STATE_EDITABLE);
}

QString FromUtf8(gchar *text)
{
    QString s = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return s;
}

// Line ends as the platform's text controls give them; the RichEdit
// controls the reader expects end lines with CR LF.
QString LineEnds(QString text, bool crlf)
{
    text.replace(QChar(0x2029), QLatin1Char('\n')).replace(QChar(0x2028), QLatin1Char('\n'));
    if (crlf)
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
            .replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

GMainContext *PrivateContext()
{
    static GMainContext *context = g_main_context_new();
    return context;
}

// Every program on the bus announces its changes (children, states, names)
// whether anyone asks or not, and the library keeps what it has read until
// its context runs: left alone, the queue grows until libdbus stops reading
// the socket, and then every answer is stuck behind it. Run between calls,
// never from inside another library's dispatch.
void Drain()
{
    while (g_main_context_iteration(PrivateContext(), FALSE)) {
    }
}

// Announcements are also taken off the socket as they arrive, from the Qt
// loop, so that none wait there between passes either.
void DrainAsAnnouncementsArrive()
{
    DBusConnection *bus = atspi_get_a11y_bus();
    int fd = -1;
    if (!QCoreApplication::instance() || !bus || !dbus_connection_get_unix_fd(bus, &fd))
        return;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, bus] {
        Drain();
        // A closed connection gives its descriptor back to the system.
        if (!dbus_connection_get_is_connected(bus))
            notifier->setEnabled(false);
    });
}

} // namespace

// One or more calls to a program: a failure that took the whole time-out
// marks the program as not answering.
struct AtspiAccessibility::Call
{
    Call(AtspiAccessibility &self, std::uint32_t pid) : self(self), pid(pid)
    {
        Drain();
        timer.start();
    }
    ~Call()
    {
        if (error)
            g_error_free(error);
    }
    GError **out() { return &error; }
    bool failed()
    {
        if (!error) {
            timer.restart();
            return false;
        }
        g_error_free(error);
        error = nullptr;
        if (timer.elapsed() >= self.m_timeoutMs * 8 / 10 && pid != 0) {
            self.m_quiet[pid] = QDeadlineTimer(QuietSeconds * 1000);
            self.noteOnce(
                QStringLiteral("quiet %1").arg(pid),
                QStringLiteral("Process %1 does not answer on the accessibility bus; its windows are "
                               "skipped for %2 seconds at a time while it does not.")
                    .arg(pid)
                    .arg(QuietSeconds));
        }
        timer.restart();
        return true;
    }

    AtspiAccessibility &self;
    std::uint32_t pid;
    QElapsedTimer timer;
    GError *error = nullptr;
};

AtspiAccessibility::AtspiAccessibility(int timeoutMs, int nodesKept)
    : m_timeoutMs(timeoutMs), m_nodesKept(std::max(nodesKept, 1))
{
}

AtspiAccessibility::~AtspiAccessibility() = default;

void AtspiAccessibility::noteOnce(const QString &key, const QString &text)
{
    if (!m_noted.insert(key).second)
        return;
    qWarning("%s", qPrintable(text));
    Transcript::instance().note(text);
}

bool AtspiAccessibility::Available()
{
    // Once per process: the library keeps one connection for everyone.
    static const bool connected = [] {
        const int result = atspi_init();
        if ((result != 0 && result != 1) || atspi_get_a11y_bus() == nullptr)
            return false;
        // The library's bus traffic runs on a context of its own, drained
        // here between questions: Qt's event loop is never entered from
        // inside a call.
        atspi_set_main_context(PrivateContext());
        DrainAsAnnouncementsArrive();
        return true;
    }();
    if (m_busReady)
        return true;
    if (connected && m_busRetry.hasExpired()) {
        // The registry may still be starting: this one question may wait
        // longer. Asked again now and then until it answers.
        atspi_set_timeout(std::max(m_timeoutMs, 1000), std::max(m_timeoutMs, 1000));
        const auto desktop = Object::adopt(atspi_get_desktop(0));
        GError *error = nullptr;
        m_busReady = desktop && atspi_accessible_get_child_count(desktop.get(), &error) >= 0 && !error;
        if (error)
            g_error_free(error);
        atspi_set_timeout(m_timeoutMs, m_timeoutMs);
        m_busRetry = QDeadlineTimer(QuietSeconds * 1000);
    }
    if (!m_busReady)
        noteOnce(
            QStringLiteral("bus"),
            QStringLiteral("The accessibility bus cannot be reached, so the messaging clients' windows "
                           "cannot be read. Turn accessibility on: install at-spi2-core, run the desktop "
                           "with a session D-Bus, and enable assistive technologies (GNOME: gsettings set "
                           "org.gnome.desktop.interface toolkit-accessibility true); then start Vocalia "
                           "and the messaging client again."));
    return m_busReady;
}

AtspiAccessibility::Id AtspiAccessibility::remember(AtspiAccessible *object, AtspiAccessible *parent,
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
    n.object = Object::share(object);
    n.parent = Object::share(parent);
    if (m_nodes.size() >= static_cast<std::size_t>(m_nodesKept))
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

void AtspiAccessibility::forget(Id id)
{
    const auto it = m_nodes.find(id);
    if (it == m_nodes.end())
        return;
    m_ids.remove(it->second.object.get());
    m_nodes.erase(it);
    std::erase_if(m_found,
                  [id](const auto &entry) { return entry.second == id || std::get<0>(entry.first) == id; });
    std::erase_if(m_roots, [id](const auto &entry) { return entry.second == id; });
}

void AtspiAccessibility::forgetAll()
{
    m_nodes.clear();
    m_ids.clear();
    m_found.clear();
    m_roots.clear();
}

const AtspiAccessibility::Node *AtspiAccessibility::node(Id id) const
{
    const auto it = m_nodes.find(id);
    return it == m_nodes.end() ? nullptr : &it->second;
}

bool AtspiAccessibility::answering(std::uint32_t pid)
{
    const auto it = m_quiet.find(pid);
    if (it == m_quiet.end())
        return true;
    if (!it->second.hasExpired())
        return false;
    m_quiet.erase(it);
    return true;
}

void AtspiAccessibility::refreshApplications()
{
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
    Call call(*this, 0);
    int count = atspi_accessible_get_child_count(desktop.get(), call.out());
    // Right after connecting the library answers from a list the registry
    // has not sent yet.
    for (int attempt = 0; !call.failed() && count == 0 && attempt < 5; ++attempt) {
        g_usleep(20000);
        Drain();
        count = atspi_accessible_get_child_count(desktop.get(), call.out());
    }
    if (call.failed())
        return;
    const auto self = static_cast<std::uint32_t>(::getpid());
    for (int i = 0; i < count; ++i) {
        auto app = Object::adopt(atspi_accessible_get_child_at_index(desktop.get(), i, call.out()));
        if (call.failed() || !app)
            continue;
        const std::uint32_t pid = atspi_accessible_get_process_id(app.get(), call.out());
        // Never ask this program itself: it cannot answer while it waits.
        if (call.failed() || pid == 0 || pid == self || m_applications.count(pid))
            continue;
        atspi_accessible_set_cache_mask(app.get(), KeptOfEachProgram);
        m_applications.emplace(pid, std::move(app));
    }
}

AtspiAccessible *AtspiAccessibility::application(std::uint32_t pid)
{
    if (const auto it = m_applications.find(pid); it != m_applications.end())
        return it->second.get();
    auto &again = m_lookAgain[pid];
    if (!again.hasExpired())
        return nullptr;
    again = QDeadlineTimer(1000);
    refreshApplications();
    const auto it = m_applications.find(pid);
    return it == m_applications.end() ? nullptr : it->second.get();
}

AtspiAccessibility::Id AtspiAccessibility::WindowRoot(std::uint32_t pid, const QString &title,
                                                      const QString &windowClass)
{
    if (pid == 0 || pid == static_cast<std::uint32_t>(::getpid()) || !Available() || !answering(pid))
        return 0;
    const QString wanted = title.left(TitleCompared);
    Call call(*this, pid);
    if (const auto it = m_roots.find({pid, wanted}); it != m_roots.end()) {
        // Still there? A window closed and opened again under the same title
        // is a new object.
        const Id id = it->second;
        const Node *n = node(id);
        if (n) {
            atspi_accessible_get_index_in_parent(n->object.get(), call.out());
            if (!call.failed())
                return id;
        }
        forget(id);
        m_roots.erase({pid, wanted});
        if (!answering(pid))
            return 0;
    }
    AtspiAccessible *app = application(pid);
    if (app)
        m_missing.erase(pid);
    // A program just started registers a moment later: only one missing for
    // a while is worth a word.
    if (!app && m_missing.try_emplace(pid, QDeadlineTimer(MissingGraceMs)).first->second.hasExpired()) {
        noteOnce(
            QStringLiteral("absent %1").arg(pid),
            QStringLiteral("The %1 window \"%2\" (process %3) cannot be read: its program is not on the "
                           "accessibility bus. Turn accessibility on (GNOME: gsettings set "
                           "org.gnome.desktop.interface toolkit-accessibility true; Qt programs also read "
                           "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) and start that program again.")
                .arg(windowClass, title.left(80))
                .arg(pid));
    }
    if (!app)
        return 0;
    return windowNamed(app, pid, wanted);
}

AtspiAccessibility::Id AtspiAccessibility::windowNamed(AtspiAccessible *app, std::uint32_t pid,
                                                       const QString &wanted)
{
    Call call(*this, pid);
    const int count = atspi_accessible_get_child_count(app, call.out());
    if (call.failed()) {
        // Looked for afresh next time (app goes with it).
        m_applications.erase(pid);
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const auto window = Object::adopt(atspi_accessible_get_child_at_index(app, i, call.out()));
        if (call.failed() || !window) {
            if (!answering(pid))
                return 0;
            continue;
        }
        const QString name = FromUtf8(atspi_accessible_get_name(window.get(), call.out()));
        if (!call.failed() && name.left(TitleCompared) == wanted) {
            const Id id = remember(window.get(), app, i, pid, false);
            m_roots[{pid, wanted}] = id;
            return id;
        }
        if (!answering(pid))
            return 0;
    }
    return 0;
}

AtspiAccessibility::Id AtspiAccessibility::FindControl(Id parent, const QString &controlClass,
                                                       const std::optional<QString> &title)
{
    const Node *from = node(parent);
    if (!from || !answering(from->pid))
        return 0;
    if (controlClass == DialogClass)
        return parent;
    const auto key = std::make_tuple(parent, controlClass, title ? QLatin1Char('=') + *title : QString());
    if (const auto it = m_found.find(key); it != m_found.end() && node(it->second))
        return it->second;
    // A copy: finding may start the node table afresh.
    const Node start = *from;
    const Id id = search(start, controlClass, title);
    if (id && node(parent))
        m_found[key] = id;
    return id;
}

AtspiAccessibility::Id AtspiAccessibility::search(const Node &from, const QString &controlClass,
                                                  const std::optional<QString> &title)
{
    const bool textClass = controlClass == AteClass || IsRichEdit(controlClass);
    const bool anyName = !title || (controlClass == AteClass && *title == AteTitle) ||
                         (IsRichEdit(controlClass) && title->isEmpty()) ||
                         (controlClass == TreeClass && title->isEmpty());
    if (!textClass && controlClass != TabGroupClass && controlClass != TreeClass)
        return 0;
    const std::uint32_t pid = from.pid;
    // Parents are borrowed from from or from held, which keeps each object
    // whose children wait on the stack: a window closing meanwhile must not
    // free it under them.
    struct Step
    {
        AtspiAccessible *parent;
        int index;
        int depth;
    };
    struct Candidate
    {
        Object object;
        AtspiAccessible *parent = nullptr;
        int index = -1;
    };
    Call call(*this, pid);
    std::vector<Step> stack;
    std::vector<Object> held;
    // Children are pushed last first, so that they are visited in order.
    auto pushChildren = [&](AtspiAccessible *object, int depth) {
        const int count = atspi_accessible_get_child_count(object, call.out());
        if (call.failed())
            return;
        for (int i = count - 1; i >= 0; --i)
            stack.push_back({object, i, depth});
    };
    pushChildren(from.object.get(), 1);
    Id found = 0;
    // An editable text (the line typed into) is taken only when the window
    // has no read-only one: the conversation view may come after it.
    Candidate inputBox;
    int budget = SearchBudget;
    while (!stack.empty() && !found && budget-- > 0 && answering(pid)) {
        const Step step = stack.back();
        stack.pop_back();
        auto object = Object::adopt(atspi_accessible_get_child_at_index(step.parent, step.index, call.out()));
        if (call.failed() || !object)
            continue;
        const AtspiRole role = atspi_accessible_get_role(object.get(), call.out());
        if (call.failed())
            continue;
        auto nameMatches = [&] {
            if (anyName)
                return true;
            const QString name = FromUtf8(atspi_accessible_get_name(object.get(), call.out()));
            return !call.failed() && name == *title;
        };
        if (textClass && IsTextRole(role)) {
            const auto text = GObjectRef<AtspiText>::adopt(atspi_accessible_get_text_iface(object.get()));
            if (text && nameMatches()) {
                if (!IsEditable(object.get()))
                    found = remember(object.get(), step.parent, step.index, pid, IsRichEdit(controlClass));
                else if (!inputBox.object)
                    inputBox = {object, step.parent, step.index};
            }
        } else if (controlClass == TreeClass && IsListRole(role)) {
            if (nameMatches())
                found = remember(object.get(), step.parent, step.index, pid, false);
        } else if (controlClass == TabGroupClass && role == ATSPI_ROLE_PAGE_TAB_LIST) {
            // GTK puts each page inside its tab; Qt keeps the pages beside the
            // tab bar, in the tab widget that holds both.
            const auto tab = Object::adopt(atspi_accessible_get_child_at_index(object.get(), 0, call.out()));
            const bool pagesInTabs =
                !call.failed() && tab && atspi_accessible_get_child_count(tab.get(), call.out()) > 0;
            call.failed();
            if (pagesInTabs) {
                found = remember(object.get(), step.parent, step.index, pid, false);
            } else {
                AtspiAccessible *holder = step.parent;
                const bool start = holder == from.object.get();
                const int index =
                    start ? from.index : atspi_accessible_get_index_in_parent(holder, call.out());
                call.failed();
                found = remember(holder, start ? from.parent.get() : nullptr, index, pid, false);
            }
        }
        if (!found && step.depth < SearchDepth && !IsListRole(role) && !IsTextRole(role)) {
            pushChildren(object.get(), step.depth + 1);
            held.push_back(std::move(object));
        }
    }
    if (!found && inputBox.object)
        found =
            remember(inputBox.object.get(), inputBox.parent, inputBox.index, pid, IsRichEdit(controlClass));
    return found;
}

AtspiAccessibility::Id AtspiAccessibility::NextSibling(Id control)
{
    const Node *n = node(control);
    if (!n || !n->parent || !answering(n->pid))
        return 0;
    // A copy: remembering the sibling may start the table afresh.
    const Node current = *n;
    // A walk goes on from the control it gave last; anything else starts one.
    if (m_walk.last != control) {
        m_walk.seen.clear();
        m_walk.seen.push_back(current.object);
    }
    m_walk.last = 0;
    if (m_walk.seen.size() > static_cast<std::size_t>(SearchBudget))
        return 0;
    Call call(*this, current.pid);
    // Where the control is now: one inserted before it since it was found
    // moves it on, and the place it was found at would give it again.
    const int index = atspi_accessible_get_index_in_parent(current.object.get(), call.out());
    if (call.failed() || index < 0)
        return 0;
    const int count = atspi_accessible_get_child_count(current.parent.get(), call.out());
    if (call.failed())
        return 0;
    for (int i = index + 1; i < count && answering(current.pid); ++i) {
        auto next = Object::adopt(atspi_accessible_get_child_at_index(current.parent.get(), i, call.out()));
        if (call.failed() || !next)
            return 0;
        // Siblings that moved around meanwhile are not given twice.
        const bool seen = std::any_of(m_walk.seen.begin(), m_walk.seen.end(),
                                      [&next](const Object &o) { return o.get() == next.get(); });
        if (seen)
            continue;
        const Id id = remember(next.get(), current.parent.get(), i, current.pid, current.crlf);
        m_walk.seen.push_back(std::move(next));
        m_walk.last = id;
        return id;
    }
    return 0;
}

QString AtspiAccessibility::Name(Id control)
{
    const Node *n = node(control);
    if (!n || !answering(n->pid))
        return QString();
    Call call(*this, n->pid);
    QString name = FromUtf8(atspi_accessible_get_name(n->object.get(), call.out()));
    return call.failed() ? QString() : name;
}

QString AtspiAccessibility::textOf(AtspiAccessible *object, Call &call)
{
    const auto text = GObjectRef<AtspiText>::adopt(atspi_accessible_get_text_iface(object));
    if (!text)
        return QString();
    QString s = FromUtf8(atspi_text_get_text(text.get(), 0, -1, call.out()));
    return call.failed() ? QString() : s;
}

std::optional<QString> AtspiAccessibility::Text(Id control)
{
    const Node *n = node(control);
    if (!n || !answering(n->pid))
        return std::nullopt;
    const auto text = GObjectRef<AtspiText>::adopt(atspi_accessible_get_text_iface(n->object.get()));
    if (!text)
        return std::nullopt;
    const bool crlf = n->crlf;
    Call call(*this, n->pid);
    QString s = FromUtf8(atspi_text_get_text(text.get(), 0, -1, call.out()));
    if (call.failed()) {
        // Gone or hung: found afresh next time.
        forget(control);
        return std::nullopt;
    }
    return LineEnds(std::move(s), crlf);
}

QString AtspiAccessibility::itemText(AtspiAccessible *item, std::uint32_t pid)
{
    Call call(*this, pid);
    QString s = FromUtf8(atspi_accessible_get_name(item, call.out()));
    if (call.failed())
        return QString();
    if (s.isEmpty())
        s = textOf(item, call);
    if (s.isEmpty()) {
        // A row that shows its text in a label inside (GTK list boxes).
        const auto label = Object::adopt(atspi_accessible_get_child_at_index(item, 0, call.out()));
        if (!call.failed() && label) {
            s = FromUtf8(atspi_accessible_get_name(label.get(), call.out()));
            if (call.failed())
                s.clear();
            if (s.isEmpty())
                s = textOf(label.get(), call);
        }
    }
    return LineEnds(std::move(s), false);
}

std::optional<QStringList> AtspiAccessibility::ListItems(Id list)
{
    const Node *n = node(list);
    if (!n || !answering(n->pid))
        return std::nullopt;
    const Node current = *n;
    QStringList items;
    Call call(*this, current.pid);
    if (const auto table =
            GObjectRef<AtspiTable>::adopt(atspi_accessible_get_table_iface(current.object.get()))) {
        const int rows = atspi_table_get_n_rows(table.get(), call.out());
        if (call.failed()) {
            forget(list);
            return std::nullopt;
        }
        for (int r = 0; r < std::min(rows, MaxListItems) && answering(current.pid); ++r) {
            const auto cell = Object::adopt(atspi_table_get_accessible_at(table.get(), r, 0, call.out()));
            if (call.failed() || !cell) {
                items << QString();
                continue;
            }
            items << itemText(cell.get(), current.pid);
        }
        return items;
    }
    const int count = atspi_accessible_get_child_count(current.object.get(), call.out());
    if (call.failed()) {
        forget(list);
        return std::nullopt;
    }
    for (int i = 0; i < std::min(count, MaxListItems) && answering(current.pid); ++i) {
        const auto child =
            Object::adopt(atspi_accessible_get_child_at_index(current.object.get(), i, call.out()));
        if (call.failed() || !child)
            continue;
        const AtspiRole role = atspi_accessible_get_role(child.get(), call.out());
        if (!call.failed() && !IsHeaderOrBar(role))
            items << itemText(child.get(), current.pid);
    }
    return items;
}

} // namespace vocalia

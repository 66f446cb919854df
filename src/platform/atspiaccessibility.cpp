#include "platform/atspiaccessibility.h"

#include "speech/transcript.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <atspi/atspi.h>
#include <unistd.h>

#include <vector>

namespace vocalia {

namespace {

constexpr int SearchBudget = 800; // objects looked at in one control search
constexpr int SearchDepth = 24;
constexpr int MaxListItems = 20000;
constexpr qsizetype TitleCompared = 4096;
constexpr int MissingGraceMs = 5000;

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

void Drain()
{
    while (g_main_context_iteration(PrivateContext(), FALSE)) {
    }
}

} // namespace

// One or more calls to a program: a failure that took the whole time-out
// marks the program as not answering.
struct AtspiAccessibility::Call
{
    Call(AtspiAccessibility &self, std::uint32_t pid) : self(self), pid(pid) { timer.start(); }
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

AtspiAccessibility::~AtspiAccessibility()
{
    forgetAll();
    for (auto &[pid, app] : m_applications)
        g_object_unref(app);
}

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
        return true;
    }();
    if (m_busReady)
        return true;
    if (connected && m_busRetry.hasExpired()) {
        // The registry may still be starting: this one question may wait
        // longer. Asked again now and then until it answers.
        atspi_set_timeout(std::max(m_timeoutMs, 1000), std::max(m_timeoutMs, 1000));
        AtspiAccessible *desktop = atspi_get_desktop(0);
        GError *error = nullptr;
        m_busReady = desktop && atspi_accessible_get_child_count(desktop, &error) >= 0 && !error;
        if (error)
            g_error_free(error);
        if (desktop)
            g_object_unref(desktop);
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
    n.object = static_cast<AtspiAccessible *>(g_object_ref(object));
    n.parent = parent ? static_cast<AtspiAccessible *>(g_object_ref(parent)) : nullptr;
    if (m_nodes.size() >= static_cast<std::size_t>(m_nodesKept))
        forgetAll();
    n.index = index;
    n.pid = pid;
    n.crlf = crlf;
    const Id id = m_nextId++;
    if (m_nextId == 0)
        m_nextId = 1;
    m_nodes.emplace(id, n);
    m_ids.insert(object, id);
    return id;
}

void AtspiAccessibility::forget(Id id)
{
    const auto it = m_nodes.find(id);
    if (it == m_nodes.end())
        return;
    m_ids.remove(it->second.object);
    g_object_unref(it->second.object);
    if (it->second.parent)
        g_object_unref(it->second.parent);
    m_nodes.erase(it);
    std::erase_if(m_found,
                  [id](const auto &entry) { return entry.second == id || std::get<0>(entry.first) == id; });
    std::erase_if(m_roots, [id](const auto &entry) { return entry.second == id; });
}

void AtspiAccessibility::forgetAll()
{
    for (auto &[id, n] : m_nodes) {
        g_object_unref(n.object);
        if (n.parent)
            g_object_unref(n.parent);
    }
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
    for (auto &[pid, app] : m_applications)
        g_object_unref(app);
    m_applications.clear();
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return;
    // The registry is asked each time: its cached list lags behind programs
    // that have just registered.
    atspi_accessible_set_cache_mask(desktop, ATSPI_CACHE_NONE);
    atspi_accessible_clear_cache(desktop);
    Call call(*this, 0);
    Drain();
    int count = atspi_accessible_get_child_count(desktop, call.out());
    // Right after connecting the library answers from a list the registry
    // has not sent yet.
    for (int attempt = 0; !call.failed() && count == 0 && attempt < 5; ++attempt) {
        g_usleep(20000);
        Drain();
        atspi_accessible_clear_cache(desktop);
        count = atspi_accessible_get_child_count(desktop, call.out());
    }
    if (call.failed()) {
        g_object_unref(desktop);
        return;
    }
    const auto self = static_cast<std::uint32_t>(::getpid());
    for (int i = 0; i < count; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, call.out());
        if (call.failed() || !app)
            continue;
        const std::uint32_t pid = atspi_accessible_get_process_id(app, call.out());
        // Never ask this program itself: it cannot answer while it waits.
        if (call.failed() || pid == 0 || pid == self || m_applications.count(pid)) {
            g_object_unref(app);
            continue;
        }
        // Roles and interfaces never change; children, names and texts are
        // asked for afresh every time. States are kept as the program
        // announces them: unkept, the library asks for them from inside its
        // own handling of a GTK program's announcements, a nested call that
        // deadlocks libdbus.
        atspi_accessible_set_cache_mask(
            app, static_cast<AtspiCache>(ATSPI_CACHE_ROLE | ATSPI_CACHE_INTERFACES | ATSPI_CACHE_STATES));
        m_applications.emplace(pid, app);
    }
    g_object_unref(desktop);
}

AtspiAccessible *AtspiAccessibility::application(std::uint32_t pid)
{
    if (const auto it = m_applications.find(pid); it != m_applications.end())
        return it->second;
    auto &again = m_lookAgain[pid];
    if (!again.hasExpired())
        return nullptr;
    again = QDeadlineTimer(1000);
    refreshApplications();
    const auto it = m_applications.find(pid);
    return it == m_applications.end() ? nullptr : it->second;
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
            atspi_accessible_get_index_in_parent(n->object, call.out());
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
    // A list the library kept from before may miss the newest windows: a
    // second look asks the program itself.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1)
            atspi_accessible_clear_cache(app);
        if (const Id id = windowNamed(app, pid, wanted))
            return id;
        if (!answering(pid) || !m_applications.count(pid))
            return 0;
    }
    return 0;
}

AtspiAccessibility::Id AtspiAccessibility::windowNamed(AtspiAccessible *app, std::uint32_t pid,
                                                       const QString &wanted)
{
    Call call(*this, pid);
    const int count = atspi_accessible_get_child_count(app, call.out());
    if (call.failed()) {
        m_applications.erase(pid);
        g_object_unref(app);
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        AtspiAccessible *window = atspi_accessible_get_child_at_index(app, i, call.out());
        if (call.failed() || !window) {
            if (!answering(pid))
                return 0;
            continue;
        }
        const QString name = FromUtf8(atspi_accessible_get_name(window, call.out()));
        Id id = 0;
        if (!call.failed() && name.left(TitleCompared) == wanted) {
            id = remember(window, app, i, pid, false);
            m_roots[{pid, wanted}] = id;
        }
        g_object_unref(window);
        if (id)
            return id;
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
    struct Step
    {
        AtspiAccessible *object;
        AtspiAccessible *parent;
        int index;
        int depth;
    };
    Call call(*this, pid);
    std::vector<Step> stack;
    std::vector<AtspiAccessible *> parents;
    // Children are pushed last first, so that they are visited in order.
    auto pushChildren = [&](AtspiAccessible *object, int depth) {
        const int count = atspi_accessible_get_child_count(object, call.out());
        if (call.failed())
            return;
        for (int i = count - 1; i >= 0; --i)
            stack.push_back({nullptr, object, i, depth});
    };
    pushChildren(from.object, 1);
    Id found = 0;
    int budget = SearchBudget;
    while (!stack.empty() && !found && budget-- > 0 && answering(pid)) {
        Step step = stack.back();
        stack.pop_back();
        AtspiAccessible *object = atspi_accessible_get_child_at_index(step.parent, step.index, call.out());
        if (call.failed() || !object)
            continue;
        const AtspiRole role = atspi_accessible_get_role(object, call.out());
        if (call.failed()) {
            g_object_unref(object);
            continue;
        }
        auto nameMatches = [&] {
            if (anyName)
                return true;
            const QString name = FromUtf8(atspi_accessible_get_name(object, call.out()));
            return !call.failed() && name == *title;
        };
        if (textClass && IsTextRole(role)) {
            AtspiText *text = atspi_accessible_get_text_iface(object);
            if (text) {
                g_object_unref(text);
                if (nameMatches())
                    found = remember(object, step.parent, step.index, pid, IsRichEdit(controlClass));
            }
        } else if (controlClass == TreeClass && IsListRole(role)) {
            if (nameMatches())
                found = remember(object, step.parent, step.index, pid, false);
        } else if (controlClass == TabGroupClass && role == ATSPI_ROLE_PAGE_TAB_LIST) {
            // GTK puts each page inside its tab; Qt keeps the pages beside the
            // tab bar, in the tab widget that holds both.
            AtspiAccessible *tab = atspi_accessible_get_child_at_index(object, 0, call.out());
            const bool pagesInTabs =
                !call.failed() && tab && atspi_accessible_get_child_count(tab, call.out()) > 0;
            call.failed();
            if (tab)
                g_object_unref(tab);
            if (pagesInTabs) {
                found = remember(object, step.parent, step.index, pid, false);
            } else {
                AtspiAccessible *holder = step.parent;
                const int index = holder == from.object
                                      ? from.index
                                      : atspi_accessible_get_index_in_parent(holder, call.out());
                call.failed();
                found = remember(holder, holder == from.object ? from.parent : nullptr, index, pid, false);
            }
        }
        if (!found && step.depth < SearchDepth && !IsListRole(role) && !IsTextRole(role)) {
            pushChildren(object, step.depth + 1);
            // Held while its children wait on the stack: a window closing
            // meanwhile must not free it under them.
            parents.push_back(object);
        } else {
            g_object_unref(object);
        }
    }
    for (AtspiAccessible *parent : parents)
        g_object_unref(parent);
    return found;
}

AtspiAccessibility::Id AtspiAccessibility::NextSibling(Id control)
{
    const Node *n = node(control);
    if (!n || !n->parent || !answering(n->pid))
        return 0;
    const Node current = *n;
    Call call(*this, current.pid);
    const int count = atspi_accessible_get_child_count(current.parent, call.out());
    if (call.failed() || current.index + 1 >= count)
        return 0;
    AtspiAccessible *next =
        atspi_accessible_get_child_at_index(current.parent, current.index + 1, call.out());
    if (call.failed() || !next)
        return 0;
    const Id id = remember(next, current.parent, current.index + 1, current.pid, current.crlf);
    g_object_unref(next);
    return id;
}

QString AtspiAccessibility::Name(Id control)
{
    const Node *n = node(control);
    if (!n || !answering(n->pid))
        return QString();
    Call call(*this, n->pid);
    QString name = FromUtf8(atspi_accessible_get_name(n->object, call.out()));
    return call.failed() ? QString() : name;
}

QString AtspiAccessibility::textOf(AtspiAccessible *object, std::uint32_t pid, Call &call)
{
    AtspiText *text = atspi_accessible_get_text_iface(object);
    if (!text)
        return QString();
    QString s = FromUtf8(atspi_text_get_text(text, 0, -1, call.out()));
    g_object_unref(text);
    Q_UNUSED(pid);
    return call.failed() ? QString() : s;
}

std::optional<QString> AtspiAccessibility::Text(Id control)
{
    const Node *n = node(control);
    if (!n || !answering(n->pid))
        return std::nullopt;
    AtspiText *text = atspi_accessible_get_text_iface(n->object);
    if (!text)
        return std::nullopt;
    Call call(*this, n->pid);
    QString s = FromUtf8(atspi_text_get_text(text, 0, -1, call.out()));
    g_object_unref(text);
    if (call.failed()) {
        // Gone or hung: found afresh next time.
        forget(control);
        return std::nullopt;
    }
    return LineEnds(std::move(s), n->crlf);
}

QString AtspiAccessibility::itemText(AtspiAccessible *item, std::uint32_t pid)
{
    Call call(*this, pid);
    QString s = FromUtf8(atspi_accessible_get_name(item, call.out()));
    if (call.failed())
        return QString();
    if (s.isEmpty())
        s = textOf(item, pid, call);
    if (s.isEmpty()) {
        // A row that shows its text in a label inside (GTK list boxes).
        AtspiAccessible *label = atspi_accessible_get_child_at_index(item, 0, call.out());
        if (!call.failed() && label) {
            s = FromUtf8(atspi_accessible_get_name(label, call.out()));
            if (call.failed())
                s.clear();
            if (s.isEmpty())
                s = textOf(label, pid, call);
        }
        if (label)
            g_object_unref(label);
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
    if (AtspiTable *table = atspi_accessible_get_table_iface(current.object)) {
        const int rows = atspi_table_get_n_rows(table, call.out());
        const bool failed = call.failed();
        for (int r = 0; !failed && r < std::min(rows, MaxListItems) && answering(current.pid); ++r) {
            AtspiAccessible *cell = atspi_table_get_accessible_at(table, r, 0, call.out());
            if (call.failed() || !cell) {
                items << QString();
                continue;
            }
            items << itemText(cell, current.pid);
            g_object_unref(cell);
        }
        g_object_unref(table);
        if (failed) {
            forget(list);
            return std::nullopt;
        }
        return items;
    }
    const int count = atspi_accessible_get_child_count(current.object, call.out());
    if (call.failed()) {
        forget(list);
        return std::nullopt;
    }
    for (int i = 0; i < std::min(count, MaxListItems) && answering(current.pid); ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(current.object, i, call.out());
        if (call.failed() || !child)
            continue;
        const AtspiRole role = atspi_accessible_get_role(child, call.out());
        if (!call.failed() && !IsHeaderOrBar(role))
            items << itemText(child, current.pid);
        g_object_unref(child);
    }
    return items;
}

} // namespace vocalia

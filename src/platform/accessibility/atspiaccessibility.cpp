#include "platform/accessibility/atspiaccessibility.h"

#include "base/transcript.h"
#include "platform/accessibility/accessibleroles.h"
#include "platform/accessibility/atspibus.h"
#include "platform/accessibility/atspicall.h"

#include <QtGlobal>

#include <atspi/atspi.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace vocalia {

using namespace accessibleroles;

namespace {

using namespace atspidetail;

constexpr int MaxListItems = 20000;
constexpr qsizetype TitleCompared = 4096;
constexpr int MissingGraceMs = 5000;

// What to turn on so that a program of that window class joins the bus: its
// client's own advice, else the desktop's.
QString turnOnAdvice(const QList<std::pair<QString, QString>> &advice, const QString &windowClass)
{
    for (const auto &[adviceClass, text] : advice) {
        if (windowClass.compare(adviceClass, Qt::CaseInsensitive) == 0)
            return text;
    }
    return QStringLiteral(
        "Turn accessibility on (GNOME: gsettings set org.gnome.desktop.interface "
        "toolkit-accessibility true; Qt programs also read QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) "
        "and start that program again.");
}

} // namespace

AtspiAccessibility::AtspiAccessibility(int timeoutMs, int nodesKept, std::uint32_t ownProcess)
    : m_timeoutMs(timeoutMs), m_ownProcess(ownProcess ? ownProcess : static_cast<std::uint32_t>(::getpid())),
      m_handles(nodesKept,
                [this] {
                    m_found.clear();
                    m_ranOut.clear();
                    m_roots.clear();
                }),
      m_unanswering(std::chrono::milliseconds(timeoutMs), std::chrono::seconds(QuietSeconds)),
      m_applications(m_ownProcess)
{
}

AtspiAccessibility::~AtspiAccessibility() = default;

void AtspiAccessibility::noteOnce(const QString &key, const QString &text)
{
    if (!m_notedKeys.insert(key).second)
        return;
    say(key, text);
}

void AtspiAccessibility::say(const QString &key, const QString &text)
{
    if (m_noted) {
        m_noted(key, text);
        return;
    }
    qWarning("%s", qPrintable(text));
    Transcript::instance().note(text);
}

void AtspiAccessibility::noteAnswering(std::uint32_t pid, bool answers)
{
    const bool changed = answers ? m_notAnswering.erase(pid) > 0 : m_notAnswering.insert(pid).second;
    if (!changed)
        return;
    const QString text =
        answers
            ? QStringLiteral("Process %1 answers on the accessibility bus again; its windows are read again.")
                  .arg(pid)
            : QStringLiteral("Process %1 does not answer on the accessibility bus; its windows are skipped "
                             "for a while (at most %2 seconds at a time) until it does.")
                  .arg(pid)
                  .arg(QuietSeconds);
    say(QString(), text);
}

bool AtspiAccessibility::connected() const
{
    return m_busReady && atspibus::connected();
}

bool AtspiAccessibility::available()
{
    if (m_busReady)
        return true;
    if (atspibus::connect() && m_busRetry.hasExpired()) {
        // The registry may still be starting: this one question may wait
        // longer. Asked again now and then until it answers.
        atspi_set_timeout(std::max(m_timeoutMs, 1000), std::max(m_timeoutMs, 1000));
        const auto desktop = Object::adopt(atspi_get_desktop(0));
        GErrorPtr error;
        const int count = desktop ? atspi_accessible_get_child_count(desktop.get(), GErrorOut(error)) : -1;
        m_busReady = count >= 0 && !error;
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

void AtspiAccessibility::forget(Id id)
{
    m_handles.forget(id);
    std::erase_if(m_found,
                  [id](const auto &entry) { return entry.second == id || std::get<0>(entry.first) == id; });
    std::erase_if(m_ranOut, [id](const auto &entry) { return std::get<0>(entry.first) == id; });
    std::erase_if(m_roots, [id](const auto &entry) { return entry.second == id; });
}

AtspiAccessibility::Id AtspiAccessibility::windowRoot(std::uint32_t pid, const QString &title,
                                                      const QString &windowClass)
{
    if (pid == 0 || pid == m_ownProcess || !available() || !m_unanswering.answering(pid))
        return 0;
    const QString wanted = title.left(TitleCompared);
    Call call(*this, pid);
    if (const auto it = m_roots.find({pid, wanted}); it != m_roots.end()) {
        // Still there? A window closed and opened again under the same title
        // is a new object.
        const Id id = it->second;
        const Node *n = m_handles.node(id);
        if (n) {
            atspi_accessible_get_index_in_parent(n->object.get(), call.out());
            if (!call.failed())
                return id;
        }
        forget(id);
        m_roots.erase({pid, wanted});
        if (!m_unanswering.answering(pid))
            return 0;
    }
    AtspiAccessible *app = m_applications.find(pid);
    if (app)
        m_missing.erase(pid);
    // A program just started registers a moment later: only one missing for
    // a while is worth a word.
    if (!app && m_missing.try_emplace(pid, QDeadlineTimer(MissingGraceMs)).first->second.hasExpired()) {
        noteOnce(QStringLiteral("absent %1").arg(pid),
                 QStringLiteral("The %1 window \"%2\" (process %3) cannot be read: its program is not on the "
                                "accessibility bus. %4")
                     .arg(windowClass, title.left(80))
                     .arg(pid)
                     .arg(turnOnAdvice(m_turnOnAdvice, windowClass)));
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
        m_applications.drop(pid);
        return 0;
    }
    struct
    {
        Object object;
        int index = -1;
    } named; // a window whose title begins with its name
    for (int i = 0; i < count; ++i) {
        const auto window = Object::adopt(atspi_accessible_get_child_at_index(app, i, call.out()));
        if (call.failed() || !window) {
            if (!m_unanswering.answering(pid))
                return 0;
            continue;
        }
        const QString name = takeUtf8(atspi_accessible_get_name(window.get(), call.out()));
        if (!call.failed() && name.left(TitleCompared) == wanted) {
            const Id id = m_handles.remember(window.get(), app, i, pid, false);
            m_roots[{pid, wanted}] = id;
            return id;
        }
        // KDE programs title their windows "<name> — <program>".
        if (!call.failed() && !named.object && !name.isEmpty() &&
            (wanted.startsWith(name + QStringLiteral(" \u2014 ")) ||
             wanted.startsWith(name + QStringLiteral(" - "))))
            named = {window, i};
        if (!m_unanswering.answering(pid))
            return 0;
    }
    if (!named.object)
        return 0;
    const Id id = m_handles.remember(named.object.get(), app, named.index, pid, false);
    m_roots[{pid, wanted}] = id;
    return id;
}

AtspiAccessibility::Id AtspiAccessibility::findControl(Id parent, const QString &controlClass,
                                                       const std::optional<QString> &title)
{
    const Node *from = m_handles.node(parent);
    if (!from || !m_unanswering.answering(from->pid))
        return 0;
    if (soughtFor(controlClass) == Sought::Pane)
        return parent;
    const auto key = std::make_tuple(parent, controlClass, title ? QLatin1Char('=') + *title : QString());
    if (const auto it = m_found.find(key); it != m_found.end() && m_handles.node(it->second))
        return it->second;
    // A search that looked at all it may found nothing there a moment ago:
    // every pass would pay for it again.
    if (const auto it = m_ranOut.find(key); it != m_ranOut.end() && !it->second.hasExpired())
        return 0;
    // A copy: finding may start the node table afresh.
    const Node start = *from;
    const Id id = search(start, controlClass, title);
    if (id && m_handles.node(parent))
        m_found[key] = id;
    if (!id && m_searchRanOut && m_handles.node(parent))
        m_ranOut[key] = QDeadlineTimer(RanOutHeldMs);
    else
        m_ranOut.erase(key);
    return id;
}

AtspiAccessibility::Id AtspiAccessibility::search(const Node &from, const QString &controlClass,
                                                  const std::optional<QString> &title)
{
    m_searchRanOut = false;
    const Sought sought = soughtFor(controlClass);
    if (sought == Sought::Nothing || sought == Sought::Pane)
        return 0;
    const bool matchAnyName = anyName(controlClass, title);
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
    int budget = SearchBudget;
    // Children are pushed last first, so that they are visited in order;
    // no more than the search can still look at, whatever a program claims.
    auto pushChildren = [&](AtspiAccessible *object, int depth) {
        const int count = atspi_accessible_get_child_count(object, call.out());
        if (call.failed())
            return;
        for (int i = std::min(count, std::max(budget, 0)) - 1; i >= 0; --i)
            stack.push_back({object, i, depth});
    };
    pushChildren(from.object.get(), 1);
    Id found = 0;
    // An editable text (the line typed into) is taken only when the window
    // has no read-only one: the conversation view may come after it.
    Candidate inputBox;
    while (!stack.empty() && !found && budget-- > 0 && m_unanswering.answering(pid)) {
        const Step step = stack.back();
        stack.pop_back();
        auto object = Object::adopt(atspi_accessible_get_child_at_index(step.parent, step.index, call.out()));
        if (call.failed() || !object)
            continue;
        const AtspiRole role = atspi_accessible_get_role(object.get(), call.out());
        if (call.failed())
            continue;
        auto nameMatches = [&] {
            if (matchAnyName)
                return true;
            const QString name = takeUtf8(atspi_accessible_get_name(object.get(), call.out()));
            return !call.failed() && name == *title;
        };
        const bool wanted = isSought(sought, role);
        if (wanted && sought == Sought::Text) {
            const auto text = GObjectRef<AtspiText>::adopt(atspi_accessible_get_text_iface(object.get()));
            if (text && nameMatches()) {
                if (!isEditable(object.get()))
                    found = m_handles.remember(object.get(), step.parent, step.index, pid,
                                               isRichEdit(controlClass));
                else if (!inputBox.object)
                    inputBox = {object, step.parent, step.index};
            }
        } else if (wanted && sought == Sought::List) {
            if (nameMatches())
                found = m_handles.remember(object.get(), step.parent, step.index, pid, false);
        } else if (wanted) {
            // GTK puts each page inside its tab; Qt keeps the pages beside the
            // tab bar, in the tab widget that holds both.
            const auto tab = Object::adopt(atspi_accessible_get_child_at_index(object.get(), 0, call.out()));
            const bool pagesInTabs =
                !call.failed() && tab && atspi_accessible_get_child_count(tab.get(), call.out()) > 0;
            call.failed();
            if (pagesInTabs) {
                found = m_handles.remember(object.get(), step.parent, step.index, pid, false);
            } else {
                AtspiAccessible *holder = step.parent;
                const bool start = holder == from.object.get();
                const int index =
                    start ? from.index : atspi_accessible_get_index_in_parent(holder, call.out());
                call.failed();
                found = m_handles.remember(holder, start ? from.parent.get() : nullptr, index, pid, false);
            }
        }
        if (!found && step.depth < SearchDepth && searchesInside(role)) {
            pushChildren(object.get(), step.depth + 1);
            held.push_back(std::move(object));
        }
    }
    if (!found && inputBox.object)
        found = m_handles.remember(inputBox.object.get(), inputBox.parent, inputBox.index, pid,
                                   isRichEdit(controlClass));
    m_searchRanOut = budget < 0;
    return found;
}

AtspiAccessibility::Id AtspiAccessibility::nextSibling(Id control)
{
    const Node *n = m_handles.node(control);
    if (!n || !n->parent || !m_unanswering.answering(n->pid))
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
    for (int i = index + 1; i < count && m_unanswering.answering(current.pid); ++i) {
        auto next = Object::adopt(atspi_accessible_get_child_at_index(current.parent.get(), i, call.out()));
        if (call.failed() || !next)
            return 0;
        // Siblings that moved around meanwhile are not given twice.
        const bool seen = std::any_of(m_walk.seen.begin(), m_walk.seen.end(),
                                      [&next](const Object &o) { return o.get() == next.get(); });
        if (seen)
            continue;
        const Id id = m_handles.remember(next.get(), current.parent.get(), i, current.pid, current.crlf);
        m_walk.seen.push_back(std::move(next));
        m_walk.last = id;
        return id;
    }
    return 0;
}

QString AtspiAccessibility::name(Id control)
{
    const Node *n = m_handles.node(control);
    if (!n || !m_unanswering.answering(n->pid))
        return QString();
    Call call(*this, n->pid);
    QString name = takeUtf8(atspi_accessible_get_name(n->object.get(), call.out()));
    return call.failed() ? QString() : name;
}

QString AtspiAccessibility::textOf(AtspiAccessible *object, Call &call)
{
    const auto text = GObjectRef<AtspiText>::adopt(atspi_accessible_get_text_iface(object));
    if (!text)
        return QString();
    QString s = takeTextRange(atspi_text_get_text(text.get(), 0, -1, call.out()));
    return call.failed() ? QString() : s;
}

namespace {

// A control's text read through the accessibility bus, range by range, each
// range a call with its own time-out. Once one runs out, the program is not
// asked again in the same read.
class BusText : public RangedText
{
public:
    BusText(AtspiText *text, AtspiAccessibility::Call &call, UnansweringPrograms &unanswering)
        : m_text(text), m_call(call), m_unanswering(unanswering)
    {
    }
    std::optional<qint64> characterCount() override
    {
        const int count = atspi_text_get_character_count(m_text, m_call.out());
        if (m_call.failed() || count < 0)
            return std::nullopt;
        m_call.answered();
        return count;
    }
    std::optional<QString> characters(qint64 start, qint64 end) override
    {
        if (!m_unanswering.answering(m_call.pid))
            return std::nullopt;
        constexpr qint64 Most = std::numeric_limits<int>::max();
        QString s = takeTextRange(atspi_text_get_text(m_text, static_cast<int>(std::min(start, Most)),
                                                      static_cast<int>(std::min(end, Most)), m_call.out()));
        if (m_call.failed())
            return std::nullopt;
        m_call.answered();
        return s;
    }

private:
    AtspiText *m_text;
    AtspiAccessibility::Call &m_call;
    UnansweringPrograms &m_unanswering;
};

} // namespace

std::optional<QString> AtspiAccessibility::text(Id control)
{
    const TextSince read = textSince(control, QString(), -1, std::numeric_limits<int>::max());
    if (read.end < 0)
        return std::nullopt;
    return read.text;
}

TextSince AtspiAccessibility::textSince(Id control, const QString &seen, qint64 seenEnd,
                                        qint64 mostCharacters)
{
    const Node *n = m_handles.node(control);
    if (!n || !m_unanswering.answering(n->pid))
        return {};
    const auto text = GObjectRef<AtspiText>::adopt(atspi_accessible_get_text_iface(n->object.get()));
    if (!text)
        return {};
    const bool crlf = n->crlf;
    const std::uint32_t pid = n->pid;
    Call call(*this, pid);
    BusText busText(text.get(), call, m_unanswering);
    // What reads of this program's texts found out about how it counts.
    if (const auto known = m_textUnits.find(pid); known != m_textUnits.end())
        busText.units = known->second;
    // Controls that give their lines with CR LF are compared whole: their
    // text is not the characters the bus counts.
    TextSince read = crlf ? readTextSince(busText, QString(), -1, mostCharacters)
                          : readTextSince(busText, seen, seenEnd, mostCharacters);
    if (busText.units != TextUnits::CodePoints)
        m_textUnits[pid] = busText.units;
    if (read.end < 0) {
        // Gone or hung: found afresh next time.
        forget(control);
        return {};
    }
    if (crlf)
        read.text = lineEnds(std::move(read.text), true);
    return read;
}

QString AtspiAccessibility::itemText(AtspiAccessible *item, std::uint32_t pid)
{
    Call call(*this, pid);
    QString s = takeUtf8(atspi_accessible_get_name(item, call.out()));
    if (call.failed())
        return QString();
    if (s.isEmpty())
        s = textOf(item, call);
    if (s.isEmpty()) {
        // A row that shows its text in a label inside (GTK list boxes).
        const auto label = Object::adopt(atspi_accessible_get_child_at_index(item, 0, call.out()));
        if (!call.failed() && label) {
            s = takeUtf8(atspi_accessible_get_name(label.get(), call.out()));
            if (call.failed())
                s.clear();
            if (s.isEmpty())
                s = textOf(label.get(), call);
        }
    }
    return lineEnds(std::move(s), false);
}

std::optional<QStringList> AtspiAccessibility::listItems(Id list)
{
    const Node *n = m_handles.node(list);
    if (!n || !m_unanswering.answering(n->pid))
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
        for (int r = 0; r < std::min(rows, MaxListItems) && m_unanswering.answering(current.pid); ++r) {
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
    for (int i = 0; i < std::min(count, MaxListItems) && m_unanswering.answering(current.pid); ++i) {
        const auto child =
            Object::adopt(atspi_accessible_get_child_at_index(current.object.get(), i, call.out()));
        if (call.failed() || !child)
            continue;
        const AtspiRole role = atspi_accessible_get_role(child.get(), call.out());
        if (!call.failed() && !isHeaderOrBar(role))
            items << itemText(child.get(), current.pid);
    }
    return items;
}

std::string AtspiAccessibility::busNameOf(std::uint32_t pid)
{
    if (pid == 0 || !available())
        return {};
    AtspiAccessible *application = m_applications.find(pid);
    // Read off the object the library built; no call.
    const auto *object = application ? &application->parent : nullptr;
    return object && object->app && object->app->bus_name ? object->app->bus_name : std::string();
}

} // namespace vocalia

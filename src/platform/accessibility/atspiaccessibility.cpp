#include "platform/accessibility/atspiaccessibility.h"

#include "base/logcategories.h"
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
    qCWarning(logging::accessibility, "%s", qPrintable(text));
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

const AtspiAccessibility::Node *AtspiAccessibility::node(Id id) const
{
    return id <= std::numeric_limits<AccessibleHandleTable::Id>::max()
               ? m_handles.node(static_cast<AccessibleHandleTable::Id>(id))
               : nullptr;
}

void AtspiAccessibility::forget(Id id)
{
    if (id <= std::numeric_limits<AccessibleHandleTable::Id>::max())
        m_handles.forget(static_cast<AccessibleHandleTable::Id>(id));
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
        const Node *n = node(id);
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
    const Node *from = node(parent);
    if (!from || !m_unanswering.answering(from->pid))
        return 0;
    if (soughtFor(controlClass) == Sought::Pane)
        return parent;
    const auto key = std::make_tuple(parent, controlClass, title ? QLatin1Char('=') + *title : QString());
    if (const auto it = m_found.find(key); it != m_found.end() && node(it->second))
        return it->second;
    // A search that looked at all it may found nothing there a moment ago:
    // every pass would pay for it again.
    if (const auto it = m_ranOut.find(key); it != m_ranOut.end() && !it->second.hasExpired())
        return 0;
    // A copy: finding may start the node table afresh.
    const Node start = *from;
    const Id id = search(start, controlClass, title);
    if (id && node(parent))
        m_found[key] = id;
    if (!id && m_searchRanOut && node(parent))
        m_ranOut[key] = QDeadlineTimer(RanOutHeldMs);
    else
        m_ranOut.erase(key);
    return id;
}

AtspiAccessibility::Id AtspiAccessibility::nextSibling(Id control)
{
    const Node *n = node(control);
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
    const Node *n = node(control);
    if (!n || !m_unanswering.answering(n->pid))
        return QString();
    Call call(*this, n->pid);
    QString name = takeUtf8(atspi_accessible_get_name(n->object.get(), call.out()));
    return call.failed() ? QString() : name;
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

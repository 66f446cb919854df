#pragma once

#include "platform/accessibility/accessibleapplications.h"
#include "platform/accessibility/accessibledesktop.h"
#include "platform/accessibility/accessiblehandletable.h"
#include "platform/accessibility/gobjectref.h"
#include "platform/accessibility/unansweringprograms.h"

#include "base/textranges.h"

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

typedef struct _AtspiAccessible AtspiAccessible;

namespace vocalia {

// The accessible desktop read in this process through the accessibility
// library (AT-SPI). Controls are the small numbers of a handle table (see
// AccessibleHandleTable), so they fit in 32 bits.
//
// What programs announce (new children, states, names) is taken off the bus
// before every call and, from the Qt loop, as it arrives.
//
// Every call to another program gives up after the time-out. Texts are read
// in ranges of bounded size, each with its own time-out, so a long text on a
// busy machine is slow, not hung. A program whose calls keep running out is
// left alone for a growing while (see UnansweringPrograms), so a hung client
// costs one time-out now and then, not one per call.
class AtspiAccessibility : public AccessibleDesktop
{
public:
    // nodesKept: how many handed-out controls are kept before the table
    // starts afresh (handles given out before then find nothing).
    // ownProcess: the process whose windows are never read (it may be
    // waiting for this one's answer); this one when 0.
    explicit AtspiAccessibility(int timeoutMs = 300, int nodesKept = 4096, std::uint32_t ownProcess = 0);
    ~AtspiAccessibility() override;

    bool available() override;
    // Whether the bus was reached and the connection still stands (no call).
    bool connected() const;
    // What is said goes to noted instead of the log: the key of a word said
    // once (empty for one said each time things change) and the text.
    void sayTo(std::function<void(const QString &key, const QString &text)> noted)
    {
        m_noted = std::move(noted);
    }
    // What to tell the user to turn on when a program of a window class
    // (letter case ignored) is not on the bus; the desktop's general advice
    // for the others.
    void setTurnOnAdvice(QList<std::pair<QString, QString>> advice) { m_turnOnAdvice = std::move(advice); }
    Id windowRoot(std::uint32_t pid, const QString &title, const QString &windowClass) override;
    Id findControl(Id parent, const QString &controlClass, const std::optional<QString> &title) override;
    Id nextSibling(Id control) override;
    QString name(Id control) override;
    std::optional<QString> text(Id control) override;
    TextSince textSince(Id control, const QString &seen, qint64 seenEnd, qint64 mostCharacters) override;
    void heardFrom(std::uint32_t pid) override { m_unanswering.heardFrom(pid); }
    std::string busNameOf(std::uint32_t pid) override;
    std::optional<QStringList> listItems(Id list) override;
    std::vector<View> conversationViews(Id window) override;
    std::vector<ProgramFrames> frames(const QStringList &names) override;

    // The most seconds a program that does not answer is left alone at a
    // time (it starts at one and doubles while it does not answer).
    static constexpr int QuietSeconds = 10;
    // How long a search that found nothing within its budget (a window of
    // that many objects) is not made again.
    static constexpr int RanOutHeldMs = 5000;

private:
    using Node = AccessibleHandleTable::Node;
    // The siblings one walk has given, and the control it gave last.
    struct Walk
    {
        Id last = 0;
        std::vector<GObjectRef<AtspiAccessible>> seen;
    };

public:
    // One or more calls to a program, with their time-out bookkeeping.
    struct Call;

private:
    using Object = GObjectRef<AtspiAccessible>;
    // What one object of a walk below a control is looked at with: the
    // object, its role, the parent it was found in and where, and the calls
    // the walk makes. A handle ends the walk; 0 goes on.
    using Visit =
        std::function<Id(const Object &object, int role, const Object &parent, int index, Call &call)>;
    // A tab of a page tab list, where it is in the list and its name.
    struct PageTab
    {
        Object object;
        int index;
        QString name;
    };

    // The node a control's number holds; null for a number this table
    // never gave out or no longer holds.
    const Node *node(Id id) const;
    void forget(Id id);
    Id windowNamed(AtspiAccessible *app, std::uint32_t pid, const QString &wanted);
    QString textOf(AtspiAccessible *object, Call &call);
    QString itemText(AtspiAccessible *item, std::uint32_t pid);
    Id search(const Node &from, const QString &controlClass, const std::optional<QString> &title);
    // The tabbed pane that the page tab list tabs (found in parent at index)
    // stands for, as a handle.
    Id tabbedPane(const Node &from, AtspiAccessible *tabs, const Object &parent, int index, Call &call);
    // Visits the objects below from, depth first and in order, as long as
    // the search's budget lasts; the handle the visit gave, else 0. ranOut,
    // when given, tells whether the budget was spent.
    Id walkBelow(const Object &from, std::uint32_t pid, const Visit &visit, bool *ranOut = nullptr);
    // The first object below from, depth first and in order, that fits, as
    // a handle; 0 when there is none within the search's budget.
    Id firstBelow(const Object &from, std::uint32_t pid,
                  const std::function<bool(AtspiAccessible *, int role, Call &)> &fits);
    // The window's first page tab list, kept with the window's handle.
    Id pageTabList(Id window, const Node &root);
    // The tabs of the list, without the scroll buttons a Qt tab bar has
    // among them; nothing when the list cannot be read.
    std::optional<std::vector<PageTab>> pageTabs(const Node &tabs, Call &call);
    Id viewOfPage(const Object &page, std::uint32_t pid, bool labelsToo);
    // The program's accessible name, asked once while it is on the bus;
    // nothing when it does not answer.
    std::optional<QString> programName(AtspiAccessible *app, std::uint32_t pid);
    // The program's frames; false when it did not answer or left the bus.
    bool readFrames(AtspiAccessible *app, ProgramFrames &program, bool &left);
    Object pagesBeside(const Node &tabs, int count);
    void noteOnce(const QString &key, const QString &text);
    void say(const QString &key, const QString &text);
    // Says that pid stopped answering, or answers again.
    void noteAnswering(std::uint32_t pid, bool answers);

    int m_timeoutMs;
    std::uint32_t m_ownProcess;
    std::function<void(const QString &, const QString &)> m_noted;
    QList<std::pair<QString, QString>> m_turnOnAdvice;
    bool m_busReady = false;
    QDeadlineTimer m_busRetry; // expired: ask now
    AccessibleHandleTable m_handles;
    UnansweringPrograms m_unanswering;
    AccessibleApplications m_applications;
    std::map<std::uint32_t, QDeadlineTimer> m_missing;
    // Controls already found and windows by title, by handle: they go with
    // the handles they name.
    std::map<std::tuple<Id, QString, QString>, Id> m_found;
    // Searches that found nothing within their budget, until when they are
    // not made again.
    std::map<std::tuple<Id, QString, QString>, QDeadlineTimer> m_ranOut;
    bool m_searchRanOut = false; // the last search looked at all it may
    std::map<std::pair<std::uint32_t, QString>, Id> m_roots;
    std::set<QString> m_notedKeys;
    std::set<std::uint32_t> m_notAnswering; // said not to answer
    // Programs whose text offsets count UTF-16 units (Qt's do), as reads
    // found out.
    std::map<std::uint32_t, TextUnits> m_textUnits;
    // The programs' accessible names, by their connections' names.
    std::map<std::string, QString> m_programNames;
    Walk m_walk;
};

} // namespace vocalia

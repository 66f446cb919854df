#pragma once

#include "platform/accessibility/accessibleapplications.h"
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

// Other programs' controls, texts and list items through the accessibility
// bus (AT-SPI). Controls are handed out as small numbers that stay the same
// for the same control while it lives.
//
// How the control classes the reader asks for are found (a search through
// the window's accessible objects, depth first, in their order):
//   "WndAte32Class", "RichEdit20A", "RichEdit20W"
//        the first object with a text role (text, document, entry, editbar,
//        terminal, paragraph) that offers its text and is read-only; the
//        first editable one (the line typed into) only when there is no
//        read-only one. The clients' fixed titles ("AteWindow", the empty
//        title) match any accessible name; another title must equal the
//        name. Text of the RichEdit classes comes with CR LF line ends, as
//        those controls give it.
//   "_Oscar_TabGroup"
//        the tabbed pane: a page tab list whose tabs hold their pages (GTK),
//        or the parent of a tab bar whose pages are its siblings (Qt).
//   "_Oscar_Tree"
//        the first tree, tree table, table, list or list box.
//   "#32770"
//        the dialog pane: the object searched in itself.
// A window is found from its X window: the application with the same
// process id, then its top-level object named like the window's title.
// nextSibling() goes on from where the control is now, and a walk from one
// sibling to the next never gives a control twice, however the window's
// children move meanwhile.
//
// What programs announce (new children, states, names) is taken off the bus
// before every call and, from the Qt loop, as it arrives.
//
// Every call to another program gives up after the time-out. Texts are read
// in ranges of bounded size, each with its own time-out, so a long text on a
// busy machine is slow, not hung. A program whose calls keep running out is
// left alone for a growing while (see UnansweringPrograms), so a hung client
// costs one time-out now and then, not one per call.
class AtspiAccessibility
{
public:
    using Id = std::uint32_t; // 0: none

    // nodesKept: how many handed-out controls are kept before the table
    // starts afresh (handles given out before then find nothing).
    // ownProcess: the process whose windows are never read (it may be
    // waiting for this one's answer); this one when 0.
    explicit AtspiAccessibility(int timeoutMs = 300, int nodesKept = 4096, std::uint32_t ownProcess = 0);
    ~AtspiAccessibility();
    AtspiAccessibility(const AtspiAccessibility &) = delete;
    AtspiAccessibility &operator=(const AtspiAccessibility &) = delete;

    // Whether the accessibility bus can be reached; says once in the log
    // what to turn on when it cannot.
    bool available();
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
    // The top-level object of process pid titled title. windowClass only
    // names the window in the log.
    Id windowRoot(std::uint32_t pid, const QString &title, const QString &windowClass);
    Id findControl(Id parent, const QString &controlClass, const std::optional<QString> &title);
    Id nextSibling(Id control);
    QString name(Id control);
    // The control's whole text; nothing when it has none or cannot be read.
    std::optional<QString> text(Id control);
    // The control's text for a caller that saw seen there, ending at seenEnd
    // (see readTextSince); at most its last mostCharacters when read whole.
    // Empty with end -1 when it cannot be read.
    TextSince textSince(Id control, const QString &seen, qint64 seenEnd, qint64 mostCharacters);
    // Process pid announced something itself: a program left alone for not
    // answering is asked again at once.
    void heardFrom(std::uint32_t pid) { m_unanswering.heardFrom(pid); }
    // The name of process pid's connection to the accessibility bus; empty
    // when it is not on the bus.
    std::string busNameOf(std::uint32_t pid);
    // The items of a list, tree or table, in order (the first column).
    std::optional<QStringList> listItems(Id list);

    // One conversation of a window that shows each in a view of its own.
    struct View
    {
        QString name; // the name of its tab
        Id control = 0;
    };
    // The window's first page tab list, tab by tab: each tab's name and the
    // first read-only multi-line text of its page. GTK keeps each page inside
    // its tab; Qt keeps the pages in a stack beside the tab bar, in the same
    // order, and shows rich text as a label (one without a name of its own:
    // a caption's name is its text). Hidden pages count too.
    std::vector<View> conversationViews(Id window);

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
    void forget(Id id);
    Id windowNamed(AtspiAccessible *app, std::uint32_t pid, const QString &wanted);
    QString textOf(AtspiAccessible *object, Call &call);
    QString itemText(AtspiAccessible *item, std::uint32_t pid);
    Id search(const Node &from, const QString &controlClass, const std::optional<QString> &title);
    // The first object below from, depth first and in order, that fits, as
    // a handle; 0 when there is none within the search's budget.
    Id firstBelow(const GObjectRef<AtspiAccessible> &from, std::uint32_t pid,
                  const std::function<bool(AtspiAccessible *, int role, Call &)> &fits);
    Id viewOfPage(const GObjectRef<AtspiAccessible> &page, std::uint32_t pid, bool labelsToo);
    GObjectRef<AtspiAccessible> pagesBeside(const Node &tabs, int count);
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
    Walk m_walk;
};

} // namespace vocalia

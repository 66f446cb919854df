#pragma once

#include "base/textranges.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vocalia {

// Other programs' controls, texts and list items on the desktop's
// accessibility bus. Controls are handed out as numbers that stay the same
// for the same control while it lives; a number that no longer names a
// control finds nothing.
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
// Every call to another program gives up after a time-out, and a program
// whose calls keep running out is left alone for a while, so a hung client
// costs one time-out now and then, not one per call. What is worth saying
// (the bus cannot be reached, a program is not on it or does not answer)
// goes to the log, a word said once at most once.
//
// AtspiAccessibility reads in this process; HelperAccessibility reads
// through a helper process that runs one.
class AccessibleDesktop
{
public:
    // 0: none. The top bit is never set: the window system marks controls
    // with it.
    using Id = std::uint64_t;

    virtual ~AccessibleDesktop() = default;
    AccessibleDesktop(const AccessibleDesktop &) = delete;
    AccessibleDesktop &operator=(const AccessibleDesktop &) = delete;

    // Whether the accessibility bus can be reached; says once in the log
    // what to turn on when it cannot.
    virtual bool available() = 0;
    // The top-level object of process pid titled title. windowClass only
    // names the window in the log.
    virtual Id windowRoot(std::uint32_t pid, const QString &title, const QString &windowClass) = 0;
    virtual Id findControl(Id parent, const QString &controlClass, const std::optional<QString> &title) = 0;
    virtual Id nextSibling(Id control) = 0;
    virtual QString name(Id control) = 0;
    // The control's whole text; nothing when it has none or cannot be read.
    virtual std::optional<QString> text(Id control) = 0;
    // The control's text for a caller that saw seen there, ending at seenEnd
    // (see readTextSince); at most its last mostCharacters when read whole.
    // Empty with end -1 when it cannot be read.
    virtual TextSince textSince(Id control, const QString &seen, qint64 seenEnd, qint64 mostCharacters) = 0;
    // Process pid announced something itself: a program left alone for not
    // answering is asked again at once.
    virtual void heardFrom(std::uint32_t pid) = 0;
    // The name of process pid's connection to the accessibility bus; empty
    // when it is not on the bus.
    virtual std::string busNameOf(std::uint32_t pid) = 0;
    // The items of a list, tree or table, in order (the first column).
    virtual std::optional<QStringList> listItems(Id list) = 0;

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
    virtual std::vector<View> conversationViews(Id window) = 0;

    // One top-level window of a program as its accessible frame gives it:
    // where a program has no X11 window (a native Wayland program) that is
    // all there is to find it by.
    struct Frame
    {
        Id window = 0; // as windowRoot() gives it
        // Its object's path on the bus: the same while the frame lives,
        // whatever number the window is given.
        QByteArray path;
        QString name; // at most MostFrameName characters
        bool nameCut = false;
        bool active = false; // the window the user works in
        bool dialog = false; // by its role (dialog, alert, file chooser)
    };
    // A program on the bus and its frames, in the order it gives them.
    struct ProgramFrames
    {
        std::uint32_t pid = 0;
        std::string busName;
        QString name; // its accessible name
        // False when it did not answer (or is left alone for not
        // answering): its frames are not known this time.
        bool answered = false;
        std::vector<Frame> frames;
    };
    static constexpr qsizetype MostFrameName = 4096;
    // The programs on the bus whose accessible name is one of names (letter
    // case ignored) and their frames that are shown; this program itself is
    // never among them. A program that leaves the bus while it is asked is
    // left out, with a word in the log.
    virtual std::vector<ProgramFrames> frames(const QStringList & /*names*/) { return {}; }

protected:
    AccessibleDesktop() = default;
};

} // namespace vocalia

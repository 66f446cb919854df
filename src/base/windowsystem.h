#pragma once

#include "base/textranges.h"

#include <QList>
#include <QString>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>

namespace vocalia {

// A window or control of the desktop, as the window system names it. The
// number means nothing to the program; NoWindow stands for "none".
enum class WindowHandle : std::uint64_t {};
inline constexpr WindowHandle NoWindow{};

// One conversation of a chat client that shows each conversation in a view
// of its own (a tab page, or a view stacked behind a tab bar): the name its
// tab shows and the read-only control that holds its lines.
struct ConversationView
{
    QString name;
    WindowHandle control = NoWindow;
};

// What a watch on the desktop's changes (WindowSystem::watchChanges) knows
// of the program that shows a window.
enum class Announcing {
    No,       // no working watch follows it: only reading again finds what is new
    Followed, // followed, but it has announced no added text since
    Heard,    // it has announced added text while followed
};

// The desktop's windows as the reader and the buddy list filling see them:
// found by class and title, walked in stacking order, read through their
// text controls and list boxes. Every call may find the window gone; it
// then answers NoWindow, an empty text or a count of 0.
class WindowSystem
{
public:
    virtual ~WindowSystem() = default;

    // The first top-level window of that class.
    virtual WindowHandle findWindow(const QString &windowClass) const = 0;
    // The first child of parent with that class and, when a title is given,
    // exactly that title (an empty title matches only an empty title).
    virtual WindowHandle findChildWindow(WindowHandle parent, const QString &windowClass,
                                         const std::optional<QString> &title = std::nullopt) const = 0;
    // The next window at the same level below this one in stacking order,
    // of any class; NoWindow after the last.
    virtual WindowHandle nextWindow(WindowHandle window) const = 0;
    // The window's title, cut to maxLength characters.
    virtual QString windowTitle(WindowHandle window, int maxLength) const = 0;
    // Whether the top-level window is of that class (as findWindow matches
    // it); false for a window gone.
    virtual bool hasClass(WindowHandle window, const QString &windowClass) const = 0;

    // A text control's text: its length first, then at most bufferSize - 1
    // characters of it (the text may have changed in between).
    virtual int textLength(WindowHandle control) const = 0;
    virtual QString text(WindowHandle control, int bufferSize) const = 0;

    // A list box: the number of items, an item's length (-1 past the end or
    // when the item cannot be read) and at most bufferSize - 1 characters of
    // an item.
    virtual int listCount(WindowHandle listBox) const = 0;
    virtual int listItemLength(WindowHandle listBox, int index) const = 0;
    virtual QString listItemText(WindowHandle listBox, int index, int bufferSize) const = 0;
    // The most characters of a text read whole (textLength(), text()) that
    // a window system may give: of a longer text, its end.
    static constexpr qint64 LongestText = 4 * 1024 * 1024;
    // A text control's text for a caller that saw seen there, its read
    // ending at seenEnd (the end of the last TextSince; -1 before the first).
    // A window system that can read a text in ranges reads only what was
    // added when the control still holds seen's last lines where they ended,
    // and may give only the last part of a very long text. This one reads
    // the whole text every time; empty when it cannot be read.
    virtual TextSince textSince(WindowHandle control, const QString & /*seen*/, qint64 /*seenEnd*/) const
    {
        const int length = textLength(control);
        QString now = length > 0 ? text(control, length < INT_MAX ? length + 1 : length) : QString();
        const qint64 end = now.size();
        return {std::move(now), false, end};
    }
    // The conversations of a window that keeps a view per conversation, in
    // tab order, hidden ones included; their controls are read with
    // textLength and text. Empty for any other window.
    virtual QList<ConversationView> conversationViews(WindowHandle window) const = 0;

    // Calls changed, from the event loop, when a program with windows of
    // that class announces that something it shows changed (text added,
    // views added, a window opened); bursts may come as one call. Replaces
    // the watch before; an empty class ends watching. False when this window
    // system cannot tell: then only reading again finds what is new.
    virtual bool watchChanges(const QString & /*windowClass*/, std::function<void()> /*changed*/)
    {
        return false;
    }
    // How far the watch in force follows the program that shows window.
    virtual Announcing announcing(WindowHandle /*window*/) const { return Announcing::No; }
};

} // namespace vocalia

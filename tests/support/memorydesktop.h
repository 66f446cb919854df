#pragma once

#include "base/messengercontacts.h"
#include "base/windowsystem.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace vocalia::test {

// A desktop held in memory: top-level windows in stacking order, each with a
// class, a title and child controls (text controls and list boxes), plus the
// MSN client's contact list. Tests build it, change it between passes, and
// through onCall can close a window or change a text in the middle of a pass.
class MemoryDesktop : public WindowSystem, public MessengerContacts
{
public:
    // A top-level window, placed below all others (or on top of them).
    WindowHandle addWindow(const QString &windowClass, const QString &title, bool onTop = false);
    // A child control, after the parent's other children.
    WindowHandle addChild(WindowHandle parent, const QString &windowClass, const QString &title = QString(),
                          const QString &text = QString());
    WindowHandle addListBox(WindowHandle parent, const QString &windowClass, const QStringList &items);
    // A conversation view of a window that shows many (a tab named name),
    // after its other views; its control holds text.
    WindowHandle addView(WindowHandle window, const QString &name, const QString &text = QString());

    void setTitle(WindowHandle window, const QString &title);
    void setText(WindowHandle control, const QString &text);
    void appendText(WindowHandle control, const QString &text);
    QString textOf(WindowHandle control) const;
    // The window and its children are gone; their handles find nothing.
    void close(WindowHandle window);
    bool exists(WindowHandle window) const { return m_windows.contains(window); }

    // WindowSystem
    WindowHandle findWindow(const QString &windowClass) const override;
    WindowHandle findChildWindow(WindowHandle parent, const QString &windowClass,
                                 const std::optional<QString> &title) const override;
    WindowHandle nextWindow(WindowHandle window) const override;
    QString windowTitle(WindowHandle window, int maxLength) const override;
    bool hasClass(WindowHandle window, const QString &windowClass) const override;
    int textLength(WindowHandle control) const override;
    QString text(WindowHandle control, int bufferSize) const override;
    TextSince textSince(WindowHandle control, const QString &seen, qint64 seenEnd) const override;
    int listCount(WindowHandle listBox) const override;
    int listItemLength(WindowHandle listBox, int index) const override;
    QString listItemText(WindowHandle listBox, int index, int bufferSize) const override;
    QList<ConversationView> conversationViews(WindowHandle window) const override;
    bool watchChanges(const QString &windowClass, std::function<void()> changed) override
    {
        m_watchedClass = windowClass;
        m_changed = std::move(changed);
        return announcesChanges && m_changed;
    }
    // A program with windows of that class announces a change (text
    // added), as one on the accessibility bus does; nothing when it is not
    // the class watched, the desktop does not announce or the watch is lost.
    void announceChange(const QString &windowClass)
    {
        if (!announcesChanges || !m_changed || windowClass != m_watchedClass || watchState == Announcing::No)
            return;
        watchState = Announcing::Heard;
        m_changed();
    }
    const QString &watchedClass() const { return m_watchedClass; }
    bool announcesChanges = true;
    // What the watch knows of the watched class's programs: followed until
    // one announces, then heard; No: the watch is lost, nothing comes.
    Announcing watchState = Announcing::Followed;
    Announcing announcing(WindowHandle window) const override;

    // MessengerContacts
    bool connectToClient() override;
    int count() const override;
    std::optional<QString> friendlyName(int index) const override;

    // Runs at the start of every window-system call, with the call's name
    // ("findWindow", "nextWindow", "windowTitle", "textLength", "text", ...)
    // and the window it is about.
    std::function<void(const QString &call, WindowHandle window)> onCall;
    mutable int windowCalls = 0;
    // The controls' texts as read, in order, while recordTextReads is set.
    bool recordTextReads = false;
    mutable QStringList textReads;

    // textSince reads as the accessibility bus does: the character count,
    // then ranges of characters ("characterCount", "characters" calls), only
    // what was added when the text still holds what was seen, and at most
    // the last mostCharactersRead of a text read whole. Off: the whole text
    // every time, as the window system's own textSince.
    bool rangedReads = false;
    qint64 mostCharactersRead = qint64(1) << 40;
    // Added to the character count reported: a control whose count and
    // text disagree.
    qint64 countSkew = 0;
    // Characters handed out by range reads.
    mutable qint64 charactersRead = 0;
    // How the desktop's text offsets count (a Qt program's count UTF-16
    // units); the reads start out taking them for code points and find out.
    TextUnits offsetUnits = TextUnits::CodePoints;
    // The first range a read asks for.
    qint64 firstRange = 32 * 1024;

    bool messengerRunning = false;
    QStringList contacts;
    QSet<int> unreadableContacts; // friendlyName() fails for these
    int creates = 0;

private:
    mutable TextUnits m_unitsFound = TextUnits::CodePoints;
    QString m_watchedClass;
    std::function<void()> m_changed;
    struct Window
    {
        QString windowClass;
        QString title;
        QString text;
        QStringList items;
        WindowHandle parent = NoWindow;
    };
    void called(const char *call, WindowHandle window) const;
    const Window *find(WindowHandle window) const;
    // The window's level: the top-level order or its parent's children.
    const QList<WindowHandle> *levelOf(WindowHandle window) const;

    QMap<WindowHandle, Window> m_windows;
    QList<WindowHandle> m_topLevel;
    QMap<WindowHandle, QList<WindowHandle>> m_children;
    std::uint64_t m_next = 1;
};

} // namespace vocalia::test

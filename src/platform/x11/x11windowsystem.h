#pragma once

#include "base/clientwindows.h"
#include "base/windowsystem.h"
#include "platform/accessibility/accessibledesktop.h"
#include "platform/accessibility/accessibleframes.h"
#include "platform/accessibility/atspichangewatch.h"
#include "platform/x11/x11desktop.h"

#include <QDeadlineTimer>

#include <memory>
#include <unordered_map>
#include <vector>

namespace vocalia {

// The messaging clients' windows on a Linux desktop: top-level windows,
// their classes, titles and stacking order from the X server, the controls
// inside them from the accessibility bus.
//
// Window classes are X window classes: a window is of class C when either
// part of its WM_CLASS (instance or class name) is exactly C. "#32770", the
// plain dialog class, also matches windows whose _NET_WM_WINDOW_TYPE says
// dialog. Titles are _NET_WM_NAME (else WM_NAME). The controls inside are
// found as AccessibleDesktop describes (by default in a helper process: see
// HelperAccessibility), in the accessible window of the same process with
// the same title, and only in the windows the clients it is given keep
// them in (their control homes). Any other window (a web browser's page
// titled like a conversation) has none of them.
//
// Windows of the clients it is given as keeping a view per conversation give
// their conversations as AccessibleDesktop finds them; no other window
// gives any.
//
// A text's length is its exact length in UTF-16 units; reading it fetches the
// text, which the following read of the same control uses instead of asking
// again. textSince() reads a conversation view in ranges: only what was added
// when the view still holds what was seen, and at most the last
// MostCharactersRead of a history read whole. List items are read once per
// listCount() and served from there.
//
// Between passes only what does not change while a window lives is kept: a
// window's class, dialog type and process, for a couple of seconds and only
// while it is on the desktop. A walk from findWindow() through nextWindow()
// follows the stacking order findWindow() saw. Titles and texts are always
// asked afresh.
//
// With findFramesToo() (a Wayland session, or no X server at all), programs
// of the clients that have no X11 window are found by their accessible
// frames (see AccessibleFrames): a walk goes through the X11 windows in
// stacking order, then through those frames, the active ones first. A
// frame's title is its name as findWindow() listed it. A program with an
// X11 window is found through it alone, as without frames.
class X11WindowSystem : public WindowSystem
{
public:
    // clients: what is known of the clients whose windows are read. Reads
    // the controls through the accessibility helper.
    explicit X11WindowSystem(ClientWindows clients, const QByteArray &display = QByteArray(),
                             int accessibilityTimeoutMs = 300, int controlsKept = 4096);
    // Reads the controls through accessibility.
    X11WindowSystem(ClientWindows clients, const QByteArray &display,
                    std::unique_ptr<AccessibleDesktop> accessibility);

    bool connected() const { return m_x11.connected(); }
    // Finds the clients' programs that have no X11 window by their frames
    // on the accessibility bus too.
    void findFramesToo();

    // The most of a conversation view's text read whole: a longer history
    // gives its last part (its beginning was seen long ago, if ever).
    static constexpr qint64 MostCharactersRead = 1024 * 1024;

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
    bool watchChanges(const QString &windowClass, std::function<void()> changed) override;
    Announcing announcing(WindowHandle window) const override;

private:
    // The programs on the accessibility bus with a top-level window of that
    // class.
    std::vector<AccessibleProgram> programsWith(const QString &windowClass) const;
    static bool isControl(WindowHandle h);
    static bool isFrame(WindowHandle h);
    static WindowHandle frameHandle(AccessibleFrames::Number number);
    // The frame's window as last listed; null for any other handle.
    const AccessibleFrames::Window *frame(WindowHandle h) const;
    // Lists the frames again, leaving out the programs of the X11 windows
    // of m_walk.
    void listFrames() const;
    WindowHandle firstFrame() const;
    static std::uint32_t xid(WindowHandle h);
    static AccessibleDesktop::Id controlId(WindowHandle h);
    static WindowHandle controlHandle(AccessibleDesktop::Id id);
    std::optional<QString> textOf(WindowHandle control) const;
    struct WindowFacts
    {
        QString instance;
        QString className;
        std::optional<std::uint32_t> pid;
        bool dialog = false;
        QDeadlineTimer valid;
    };
    const WindowFacts &facts(std::uint32_t window) const;
    // Reads again, all at once, the facts of those windows that are not
    // known or have been kept long enough.
    void refreshFacts(const std::vector<std::uint32_t> &windows) const;
    static bool isOfClass(const WindowFacts &f, const QString &windowClass);
    // Whether a window of this kind holds controls of that class.
    bool holds(const std::function<bool(const QString &)> &isOfClass, const QString &controlClass) const;
    // Whether the window is of a client that keeps a view per conversation.
    bool keepsViews(const std::function<bool(const QString &)> &isOfClass) const;
    // The accessible window of an X11 window or a frame, when it is of a
    // client whose windows hold controls of controlClass (no class: whose
    // windows keep a view per conversation); 0 otherwise.
    AccessibleDesktop::Id accessibleRoot(WindowHandle window,
                                         const std::optional<QString> &controlClass) const;
    const QStringList *items(WindowHandle listBox, bool fresh) const;

    ClientWindows m_clients;
    X11Desktop m_x11;
    // Reading other programs changes nothing the interface shows; the
    // handle table and caches behind it are bookkeeping (the pointer lets
    // the const calls through).
    std::unique_ptr<AccessibleDesktop> m_accessibility;
    mutable WindowHandle m_pendingControl = NoWindow;
    mutable QString m_pendingText;
    mutable WindowHandle m_itemsList = NoWindow;
    mutable QStringList m_items;
    mutable QDeadlineTimer m_itemsValid;
    mutable std::vector<std::uint32_t> m_walk;
    // While the list above is this fresh, a window in it is taken to exist.
    mutable QDeadlineTimer m_walkFresh;
    mutable std::unordered_map<std::uint32_t, WindowFacts> m_facts;
    std::unique_ptr<AtspiChangeWatch> m_changeWatch;
    // Bookkeeping of what the bus lists, as the handle table is.
    std::unique_ptr<AccessibleFrames> m_frames;
};

} // namespace vocalia

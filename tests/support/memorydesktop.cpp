#include "support/memorydesktop.h"

namespace vocalia::test {

namespace {
// The class of the views AddView makes, which no client's control has.
const QString ViewClass = QStringLiteral("#view");
} // namespace

WindowHandle MemoryDesktop::AddWindow(const QString &windowClass, const QString &title, bool onTop)
{
    const WindowHandle handle{m_next++};
    m_windows.insert(handle, Window{windowClass, title, {}, {}, NoWindow});
    if (onTop)
        m_topLevel.prepend(handle);
    else
        m_topLevel.append(handle);
    return handle;
}

WindowHandle MemoryDesktop::AddChild(WindowHandle parent, const QString &windowClass, const QString &title,
                                     const QString &text)
{
    const WindowHandle handle{m_next++};
    m_windows.insert(handle, Window{windowClass, title, text, {}, parent});
    m_children[parent].append(handle);
    return handle;
}

WindowHandle MemoryDesktop::AddView(WindowHandle window, const QString &name, const QString &text)
{
    return AddChild(window, ViewClass, name, text);
}

WindowHandle MemoryDesktop::AddListBox(WindowHandle parent, const QString &windowClass,
                                       const QStringList &items)
{
    const WindowHandle handle = AddChild(parent, windowClass);
    m_windows[handle].items = items;
    return handle;
}

void MemoryDesktop::SetTitle(WindowHandle window, const QString &title)
{
    if (m_windows.contains(window))
        m_windows[window].title = title;
}

void MemoryDesktop::SetText(WindowHandle control, const QString &text)
{
    if (m_windows.contains(control))
        m_windows[control].text = text;
}

void MemoryDesktop::AppendText(WindowHandle control, const QString &text)
{
    if (m_windows.contains(control))
        m_windows[control].text += text;
}

QString MemoryDesktop::TextOf(WindowHandle control) const
{
    const Window *w = find(control);
    return w ? w->text : QString();
}

void MemoryDesktop::Close(WindowHandle window)
{
    const Window *w = find(window);
    if (!w)
        return;
    for (const WindowHandle child : m_children.value(window))
        Close(child);
    m_children.remove(window);
    if (w->parent == NoWindow)
        m_topLevel.removeAll(window);
    else
        m_children[w->parent].removeAll(window);
    m_windows.remove(window);
}

void MemoryDesktop::called(const char *call, WindowHandle window) const
{
    ++windowCalls;
    if (onCall)
        onCall(QString::fromLatin1(call), window);
}

const MemoryDesktop::Window *MemoryDesktop::find(WindowHandle window) const
{
    const auto it = m_windows.constFind(window);
    return it == m_windows.cend() ? nullptr : &it.value();
}

const QList<WindowHandle> *MemoryDesktop::levelOf(WindowHandle window) const
{
    const Window *w = find(window);
    if (!w)
        return nullptr;
    if (w->parent == NoWindow)
        return &m_topLevel;
    const auto it = m_children.constFind(w->parent);
    return it == m_children.cend() ? nullptr : &it.value();
}

WindowHandle MemoryDesktop::FindWindow(const QString &windowClass) const
{
    called("FindWindow", NoWindow);
    for (const WindowHandle handle : m_topLevel) {
        if (m_windows.value(handle).windowClass == windowClass)
            return handle;
    }
    return NoWindow;
}

WindowHandle MemoryDesktop::FindChildWindow(WindowHandle parent, const QString &windowClass,
                                            const std::optional<QString> &title) const
{
    called("FindChildWindow", parent);
    if (!find(parent))
        return NoWindow;
    for (const WindowHandle handle : m_children.value(parent)) {
        const Window &w = m_windows[handle];
        if (w.windowClass == windowClass && (!title || w.title == *title))
            return handle;
    }
    return NoWindow;
}

WindowHandle MemoryDesktop::NextWindow(WindowHandle window) const
{
    called("NextWindow", window);
    // A window that has gone has no place in the order any more.
    const QList<WindowHandle> *level = levelOf(window);
    if (!level)
        return NoWindow;
    const qsizetype at = level->indexOf(window);
    return at >= 0 && at + 1 < level->size() ? level->at(at + 1) : NoWindow;
}

QString MemoryDesktop::WindowTitle(WindowHandle window, int maxLength) const
{
    called("WindowTitle", window);
    const Window *w = find(window);
    return w ? w->title.left(maxLength) : QString();
}

int MemoryDesktop::TextLength(WindowHandle control) const
{
    called("TextLength", control);
    const Window *w = find(control);
    return w ? static_cast<int>(w->text.size()) : 0;
}

QString MemoryDesktop::Text(WindowHandle control, int bufferSize) const
{
    called("Text", control);
    const Window *w = find(control);
    if (!w || bufferSize <= 0)
        return QString();
    const QString text = w->text.left(bufferSize - 1);
    if (recordTextReads)
        textReads << text;
    return text;
}

int MemoryDesktop::ListCount(WindowHandle listBox) const
{
    called("ListCount", listBox);
    const Window *w = find(listBox);
    return w ? static_cast<int>(w->items.size()) : 0;
}

int MemoryDesktop::ListItemLength(WindowHandle listBox, int index) const
{
    called("ListItemLength", listBox);
    const Window *w = find(listBox);
    return w && index >= 0 && index < w->items.size() ? static_cast<int>(w->items[index].size()) : -1;
}

QString MemoryDesktop::ListItemText(WindowHandle listBox, int index, int bufferSize) const
{
    called("ListItemText", listBox);
    const Window *w = find(listBox);
    if (!w || index < 0 || index >= w->items.size() || bufferSize <= 0)
        return QString();
    return w->items[index].left(bufferSize - 1);
}

QList<ConversationView> MemoryDesktop::conversationViews(WindowHandle window) const
{
    called("conversationViews", window);
    QList<ConversationView> views;
    for (const WindowHandle child : m_children.value(window)) {
        if (const Window *w = find(child); w && w->windowClass == ViewClass)
            views.append({w->title, child});
    }
    return views;
}

bool MemoryDesktop::Create()
{
    ++creates;
    return messengerRunning;
}

int MemoryDesktop::Count() const
{
    return messengerRunning ? static_cast<int>(contacts.size()) : 0;
}

std::optional<QString> MemoryDesktop::FriendlyName(int index) const
{
    if (!messengerRunning || index < 0 || index >= contacts.size() || unreadableContacts.contains(index))
        return std::nullopt;
    return contacts[index];
}

} // namespace vocalia::test

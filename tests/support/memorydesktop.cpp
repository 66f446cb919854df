#include "support/memorydesktop.h"

#include <algorithm>

namespace vocalia::test {

namespace {
// The class of the views addView makes, which no client's control has.
const QString ViewClass = QStringLiteral("#view");
} // namespace

WindowHandle MemoryDesktop::addWindow(const QString &windowClass, const QString &title, bool onTop)
{
    const WindowHandle handle{m_next++};
    m_windows.insert(handle, Window{windowClass, title, {}, {}, NoWindow});
    if (onTop)
        m_topLevel.prepend(handle);
    else
        m_topLevel.append(handle);
    return handle;
}

WindowHandle MemoryDesktop::addChild(WindowHandle parent, const QString &windowClass, const QString &title,
                                     const QString &text)
{
    const WindowHandle handle{m_next++};
    m_windows.insert(handle, Window{windowClass, title, text, {}, parent});
    m_children[parent].append(handle);
    return handle;
}

WindowHandle MemoryDesktop::addView(WindowHandle window, const QString &name, const QString &text)
{
    return addChild(window, ViewClass, name, text);
}

WindowHandle MemoryDesktop::addListBox(WindowHandle parent, const QString &windowClass,
                                       const QStringList &items)
{
    const WindowHandle handle = addChild(parent, windowClass);
    m_windows[handle].items = items;
    return handle;
}

void MemoryDesktop::setTitle(WindowHandle window, const QString &title)
{
    if (m_windows.contains(window))
        m_windows[window].title = title;
}

void MemoryDesktop::setText(WindowHandle control, const QString &text)
{
    if (m_windows.contains(control))
        m_windows[control].text = text;
}

void MemoryDesktop::appendText(WindowHandle control, const QString &text)
{
    if (m_windows.contains(control))
        m_windows[control].text += text;
}

QString MemoryDesktop::textOf(WindowHandle control) const
{
    const Window *w = find(control);
    return w ? w->text : QString();
}

void MemoryDesktop::close(WindowHandle window)
{
    const Window *w = find(window);
    if (!w)
        return;
    for (const WindowHandle child : m_children.value(window))
        close(child);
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

Announcing MemoryDesktop::announcing(WindowHandle window) const
{
    const Window *w = find(window);
    if (!announcesChanges || !m_changed || !w || w->windowClass != m_watchedClass)
        return Announcing::No;
    return watchState;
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

WindowHandle MemoryDesktop::findWindow(const QString &windowClass) const
{
    called("findWindow", NoWindow);
    for (const WindowHandle handle : m_topLevel) {
        if (m_windows.value(handle).windowClass == windowClass)
            return handle;
    }
    return NoWindow;
}

WindowHandle MemoryDesktop::findChildWindow(WindowHandle parent, const QString &windowClass,
                                            const std::optional<QString> &title) const
{
    called("findChildWindow", parent);
    if (!find(parent))
        return NoWindow;
    for (const WindowHandle handle : m_children.value(parent)) {
        const Window &w = m_windows[handle];
        if (w.windowClass == windowClass && (!title || w.title == *title))
            return handle;
    }
    return NoWindow;
}

WindowHandle MemoryDesktop::nextWindow(WindowHandle window) const
{
    called("nextWindow", window);
    // A window that has gone has no place in the order any more.
    const QList<WindowHandle> *level = levelOf(window);
    if (!level)
        return NoWindow;
    const qsizetype at = level->indexOf(window);
    return at >= 0 && at + 1 < level->size() ? level->at(at + 1) : NoWindow;
}

QString MemoryDesktop::windowTitle(WindowHandle window, int maxLength) const
{
    called("windowTitle", window);
    const Window *w = find(window);
    return w ? w->title.left(maxLength) : QString();
}

int MemoryDesktop::textLength(WindowHandle control) const
{
    called("textLength", control);
    const Window *w = find(control);
    return w ? static_cast<int>(w->text.size()) : 0;
}

QString MemoryDesktop::text(WindowHandle control, int bufferSize) const
{
    called("text", control);
    const Window *w = find(control);
    if (!w || bufferSize <= 0)
        return QString();
    const QString text = w->text.left(bufferSize - 1);
    if (recordTextReads)
        textReads << text;
    return text;
}

TextSince MemoryDesktop::textSince(WindowHandle control, const QString &seen, qint64 seenEnd) const
{
    if (!rangedReads)
        return WindowSystem::textSince(control, seen, seenEnd);
    // The text as code points, read afresh at every call: a call may change
    // it (onCall).
    class Ranges : public RangedText
    {
    public:
        Ranges(const MemoryDesktop &desktop, WindowHandle control) : m_desktop(desktop), m_control(control) {}
        std::optional<qint64> characterCount() override
        {
            m_desktop.called("characterCount", m_control);
            const Window *w = m_desktop.find(m_control);
            if (!w)
                return std::nullopt;
            return std::max<qint64>(0, lengthIn(w->text, m_desktop.offsetUnits) + m_desktop.countSkew);
        }
        std::optional<QString> characters(qint64 start, qint64 end) override
        {
            m_desktop.called("characters", m_control);
            const Window *w = m_desktop.find(m_control);
            if (!w)
                return std::nullopt;
            QString part;
            if (m_desktop.offsetUnits == TextUnits::Utf16) {
                start = std::clamp<qint64>(start, 0, w->text.size());
                end = end < 0 ? w->text.size() : std::clamp<qint64>(end, start, w->text.size());
                part = w->text.sliced(start, end - start);
                // As a Qt program hands out a range that cuts a character
                // beyond 16 bits in two: each half becomes a '?'.
                if (!part.isEmpty() && part.front().isLowSurrogate())
                    part.front() = u'?';
                if (!part.isEmpty() && part.back().isHighSurrogate())
                    part.back() = u'?';
            } else {
                const QList<uint> points = w->text.toUcs4();
                start = std::clamp<qint64>(start, 0, points.size());
                end = end < 0 ? points.size() : std::clamp<qint64>(end, start, points.size());
                part = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()) + start,
                                         static_cast<qsizetype>(end - start));
            }
            m_desktop.charactersRead += end - start;
            return part;
        }

    private:
        const MemoryDesktop &m_desktop;
        WindowHandle m_control;
    } ranges(*this, control);
    ranges.units = m_unitsFound;
    RangeReading how;
    how.firstRange = firstRange;
    TextSince read = readTextSince(ranges, seen, seenEnd, mostCharactersRead, how);
    m_unitsFound = ranges.units;
    if (recordTextReads)
        textReads << read.text;
    return read;
}

int MemoryDesktop::listCount(WindowHandle listBox) const
{
    called("listCount", listBox);
    const Window *w = find(listBox);
    return w ? static_cast<int>(w->items.size()) : 0;
}

int MemoryDesktop::listItemLength(WindowHandle listBox, int index) const
{
    called("listItemLength", listBox);
    const Window *w = find(listBox);
    return w && index >= 0 && index < w->items.size() ? static_cast<int>(w->items[index].size()) : -1;
}

QString MemoryDesktop::listItemText(WindowHandle listBox, int index, int bufferSize) const
{
    called("listItemText", listBox);
    const Window *w = find(listBox);
    if (!w || index < 0 || index >= w->items.size() || bufferSize <= 0)
        return QString();
    return w->items[index].left(bufferSize - 1);
}

bool MemoryDesktop::hasClass(WindowHandle window, const QString &windowClass) const
{
    called("hasClass", window);
    const Window *w = find(window);
    return w && w->parent == NoWindow && w->windowClass == windowClass;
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

bool MemoryDesktop::connectToClient()
{
    ++creates;
    return messengerRunning;
}

int MemoryDesktop::count() const
{
    return messengerRunning ? static_cast<int>(contacts.size()) : 0;
}

std::optional<QString> MemoryDesktop::friendlyName(int index) const
{
    if (!messengerRunning || index < 0 || index >= contacts.size() || unreadableContacts.contains(index))
        return std::nullopt;
    return contacts[index];
}

} // namespace vocalia::test

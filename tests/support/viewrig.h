#pragma once

#include "sources/sourcelist.h"
#include "support/programrig.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vocalia::test {

// Time stamps as the clients put them before each line.
inline const QString PidginStamp = QStringLiteral("(01:42:56) ");
inline const QString KonversationStamp = QStringLiteral("[01:36] ");

// How the client of each source that reads conversation views writes a
// message ("%1" the sender, "%2" the text), by the source's caption: every
// such source has a line here.
struct ViewLines
{
    QStringView caption;
    QString message;
};
inline const ViewLines ViewClientLines[] = {
    {u"Pidgin", PidginStamp + QStringLiteral("%1: %2")},
    {u"Konversation", KonversationStamp + QStringLiteral("<%1> %2")},
};

// The sources that read conversation views, in the toolbar's order.
inline std::vector<const SourceDescriptor *> viewSources()
{
    std::vector<const SourceDescriptor *> found;
    for (const SourceDescriptor *source : sourceDescriptors()) {
        if (source->views)
            found.push_back(source);
    }
    return found;
}

// How the client of that source writes a message; empty when the table
// above has no line for it.
inline QString messageFormat(QStringView caption)
{
    for (const ViewLines &lines : ViewClientLines) {
        if (lines.caption == caption)
            return lines.message;
    }
    return QString();
}

// A program reading a view client on an in-memory desktop: one window with
// the given conversations, each a view holding its lines.
struct ViewRig : ProgramRig
{
    QString caption;
    QString windowClass;
    QString letter; // the source's letter in the stored voices' keys
    WindowHandle window = NoWindow;

    explicit ViewRig(const QString &source = viewSources().front()->caption.toString())
        : caption(source), m_source(sourceDescriptor(source)), m_message(messageFormat(source))
    {
        if (m_source && m_source->views) {
            windowClass = m_source->views->windowClass.toString();
            letter = m_source->letter.toString();
        }
        store.values.insert(QStringLiteral("TB"), caption);
        store.values.insert(QStringLiteral("MyNames"), QStringLiteral("alice, Alice2"));
        window = desktop.addWindow(windowClass, QStringLiteral("#test"));
    }
    WindowHandle view(const QString &name, const QStringList &lines = {})
    {
        return desktop.addView(window, name, lines.join(u'\n'));
    }
    // A line as the client shows it, at the end of the view.
    void show(WindowHandle view, const QString &line)
    {
        const QString text = desktop.textOf(view);
        desktop.setText(view, text.isEmpty() ? line : text + u'\n' + line);
    }
    // A message as the client shows it.
    QString line(const QString &sender, const QString &text) const { return m_message.arg(sender, text); }
    void say(WindowHandle view, const QString &sender, const QString &text)
    {
        show(view, line(sender, text));
    }
    // One pass, and what it queued is spoken.
    void pass()
    {
        program->pollSource();
        drainSpeech();
    }

private:
    const SourceDescriptor *m_source;
    QString m_message;
};

} // namespace vocalia::test

#pragma once

#include "support/programrig.h"

#include <QString>
#include <QStringList>

namespace vocalia::test {

// Time stamps as the clients put them before each line.
inline const QString PidginStamp = QStringLiteral("(01:42:56) ");
inline const QString KonversationStamp = QStringLiteral("[01:36] ");

// A program reading Pidgin or Konversation on an in-memory desktop: one
// window with the given conversations, each a view holding its lines.
struct ViewRig : ProgramRig
{
    QString caption;
    QString windowClass;
    WindowHandle window = NoWindow;

    explicit ViewRig(const QString &source = QStringLiteral("Pidgin"))
        : caption(source),
          windowClass(source == u"Pidgin" ? QStringLiteral("Pidgin") : QStringLiteral("konversation"))
    {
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
    QString line(const QString &sender, const QString &text) const
    {
        return caption == u"Pidgin" ? PidginStamp + sender + QStringLiteral(": ") + text
                                    : KonversationStamp + u'<' + sender + QStringLiteral("> ") + text;
    }
    void say(WindowHandle view, const QString &sender, const QString &text)
    {
        show(view, line(sender, text));
    }
    void pass() { program->pollSource(); }
};

} // namespace vocalia::test

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace vocalia {

// Where one kind of control is looked for: only in windows of these classes
// ("#32770": any dialog window). On a desktop where nearly every program's
// window has text objects, lists and tabs, a control counts only in the
// windows of the client that has it: a web page titled like a conversation
// is not one.
struct ControlHome
{
    QString controlClass;
    QStringList windowClasses;
};

// What the window system is told of the clients it reads: which of their
// windows hold which controls, which of them give their conversations as
// views of their own, and what to turn on so that a client joins the
// accessibility bus (by its window class, letter case ignored).
struct ClientWindows
{
    QList<ControlHome> controlHomes;
    QStringList viewClients;
    QList<std::pair<QString, QString>> turnOnAdvice;
};

} // namespace vocalia

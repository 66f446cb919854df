#include "compositorloss.h"

#include "base/transcript.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <unistd.h>

namespace vocalia {

namespace {

QPointer<QWidget> windowToClose;
QtMessageHandler earlierHandler = nullptr;
std::atomic_bool closeAsked{false};
bool closing = false; // the main thread's alone

// What Qt's Wayland platform says just before it ends the process.
bool saysTheCompositorIsGone(const QString &message)
{
    return message.startsWith(QLatin1String("The Wayland connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

// The close sequence as on Ctrl+C, then the end Qt was about to make, with
// a clean close's status. Every setting is on disk as soon as it is written,
// and the spoken-text log is flushed line by line, so nothing more is owed.
// Nothing of Qt may run after this: the compositor connection is gone.
[[noreturn]] void closeAndEnd()
{
    // Should Qt say it again while the window closes (a request flushed
    // into the broken connection), the process ends there: Qt ends it as
    // soon as this returns.
    if (!closing) {
        closing = true;
        Transcript::instance().note(QStringLiteral("The compositor can no longer be reached: closing."));
        if (windowToClose)
            windowToClose->close();
    }
    ::_exit(0);
}

void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    earlierHandler(type, context, message);
    if (!saysTheCompositorIsGone(message))
        return;
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        closeAndEnd();
    // Qt's reading thread saw it first: the main thread closes, and this
    // thread waits for the process to end there. Should the main thread not
    // get to it in time (it waits on this one), Qt's own end follows.
    if (!closeAsked.exchange(true))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { closeAndEnd(); }, Qt::QueuedConnection);
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired())
        QThread::msleep(50);
}

} // namespace

void closeWhenTheCompositorGoes(QWidget *mainWindow)
{
    windowToClose = mainWindow;
    // Qt's own handler when none was installed before.
    earlierHandler = qInstallMessageHandler(onQtMessage);
}

} // namespace vocalia

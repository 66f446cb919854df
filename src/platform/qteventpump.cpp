#include "platform/qteventpump.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace vocalia {

void QtEventPump::processEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventPump::waitForEvents()
{
    // Sleeps in the event dispatcher until something arrives: a timer tick,
    // a speech state change, a user action.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace vocalia

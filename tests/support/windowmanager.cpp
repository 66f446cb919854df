#include "support/windowmanager.h"

#include "support/childprocess.h"

#include <QDeadlineTimer>
#include <QThread>

namespace vocalia::test {

QString WindowManager::start(const QProcessEnvironment &session)
{
    m_process.setProcessEnvironment(session);
    endWithThisProcess(m_process);
    m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_process.waitForStarted())
        return QStringLiteral("openbox did not start");
    // It names itself on the root window once it manages the screen.
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QProcess wmctrl;
        wmctrl.setProcessEnvironment(session);
        wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-m")});
        if (wmctrl.waitForFinished(10000) && wmctrl.readAllStandardOutput().contains("Openbox"))
            return QString();
        QThread::msleep(200);
    }
    return QStringLiteral("openbox never managed the screen");
}

WindowManager::~WindowManager()
{
    endChildProcess(m_process);
}

} // namespace vocalia::test

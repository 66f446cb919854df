#include "shell/closesequence.h"

#include "shell/closeview.h"
#include "shell/program.h"
#include "shell/startupsequence.h"

namespace vocalia {

CloseSequence::CloseSequence(Program &program, const StartUpSequence &startUp)
    : m_program(program), m_startUp(startUp)
{
}

void CloseSequence::step(const QString &name) const
{
    if (m_stepObserver)
        m_stepObserver(name);
}

void CloseSequence::run(CloseView &view)
{
    if (m_hasRun)
        return;
    m_hasRun = true;
    // Stopping the speech queue ends what waits on it at once: the
    // continuations are told before this returns.
    m_program.beginClose();
    step(QStringLiteral("stop speech"));
    m_program.stopTimers();
    step(QStringLiteral("stop timers"));
    view.closeTextWindow();
    view.closeDialogs();
    step(QStringLiteral("close windows"));
    writeBack(view);
    view.finishClose();
}

void CloseSequence::writeBack(CloseView &view)
{
    // Read before leaving a maximised state: the window manager answers that
    // later, and until then the window still has the maximised size.
    const Placement normal = view.placement();
    view.showNormalState();
    view.closeDialogs();
    if (m_startUp.placementLoaded())
        saveMainWindowPlacement(m_program.settings(), normal);
    step(QStringLiteral("write placement"));
    if (m_startUp.proxyLoaded())
        m_program.options().saveProxy(m_program.settings());
    step(QStringLiteral("write proxy"));
    m_program.saveTextWindowMark();
    step(QStringLiteral("write text window"));
}

} // namespace vocalia

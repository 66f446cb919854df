#include "ui/normalgeometry.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace vocalia {

NormalGeometry::NormalGeometry(QWidget *window) : QObject(window), m_window(window)
{
    m_cornerCheck.setInterval(50);
    connect(&m_cornerCheck, &QTimer::timeout, this, [this] {
        correctCorner();
        if (!m_cornerPending || --m_cornerChecksLeft <= 0)
            m_cornerCheck.stop();
    });
    record();
    window->installEventFilter(this);
}

QRect NormalGeometry::rect() const
{
    if (inNormalState() || m_history.isEmpty())
        return now();
    return m_history.last();
}

FrameCorner::Reading NormalGeometry::reading() const
{
    return {m_window->geometry().topLeft(), m_window->pos()};
}

QRect NormalGeometry::now() const
{
    return QRect(m_corner.frameCorner(reading()), m_window->size());
}

bool NormalGeometry::inNormalState() const
{
    return !(m_window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void NormalGeometry::record()
{
    const QRect place = now();
    if (!m_history.isEmpty() && m_history.last() == place)
        return;
    m_history.append(place);
    if (m_history.size() > 8)
        m_history.removeFirst();
}

// Some window managers move and resize the window before they say it is
// maximised, others after: records that fill the screen, and a move to the
// corner the maximised window took, are not the normal place and size.
void NormalGeometry::undoMovesOnTheWay()
{
    const QScreen *screen = m_window->screen();
    if (!screen)
        return;
    const QSize area = screen->availableGeometry().size();
    const auto fillsTheScreen = [area](const QRect &r) {
        return r.width() >= area.width() * 9 / 10 && r.height() >= area.height() * 8 / 10;
    };
    qsizetype i = m_history.size() - 1;
    if (i <= 0 || !fillsTheScreen(m_history[i]))
        return;
    const QPoint corner = m_history[i].topLeft();
    while (i > 0 && fillsTheScreen(m_history[i]))
        --i;
    while (i > 0 && m_history[i].topLeft() == corner && m_history[i - 1].size() == m_history[i].size())
        --i;
    m_history.resize(i + 1);
}

void NormalGeometry::placeFrame(QPoint corner)
{
    m_window->move(corner);
    m_corner.place(corner);
    m_cornerPending = true;
    record();
}

void NormalGeometry::correctCorner()
{
    if (m_ownMove || !m_window->isVisible() || !inNormalState())
        return;
    const FrameCorner::Reading now = reading();
    m_cornerPending = now.inside == now.frame;
    if (const std::optional<QPoint> move = m_corner.takeIn(now)) {
        // Qt reports this move at once, as if it were done; the window
        // manager's answer comes later.
        m_ownMove = true;
        m_window->move(*move);
        m_ownMove = false;
    }
}

bool NormalGeometry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
            if (m_cornerPending) {
                m_cornerChecksLeft = 40;
                m_cornerCheck.start();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            correctCorner();
            if (inNormalState())
                record();
            break;
        case QEvent::WindowStateChange:
            // Minimising keeps the place and size; only growing moves.
            if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
                undoMovesOnTheWay();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vocalia

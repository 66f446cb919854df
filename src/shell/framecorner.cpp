#include "shell/framecorner.h"

namespace vocalia {

void FrameCorner::place(QPoint corner)
{
    m_corner = corner;
    m_owed = true;
    m_moveAsked = false;
}

std::optional<QPoint> FrameCorner::takeIn(const Reading &now)
{
    // Without a frame there is nothing to tell yet (and, without a window
    // manager, nothing to correct).
    if (!m_owed || now.frame == now.inside)
        return std::nullopt;
    if (now.inside != m_corner) {
        // The frame stands at the corner, or the window was put elsewhere.
        m_owed = false;
        return std::nullopt;
    }
    // The inside sits at the corner: the window manager's reading, or a
    // report from before it took the move. The move is asked for once; a
    // window manager that refuses it answers with the same place again.
    if (m_moveAsked)
        return std::nullopt;
    m_moveAsked = true;
    return m_corner;
}

QPoint FrameCorner::frameCorner(const Reading &now) const
{
    return m_owed && now.inside == m_corner ? m_corner : now.frame;
}

} // namespace vocalia

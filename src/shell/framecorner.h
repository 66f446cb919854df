#pragma once

#include <QPoint>

#include <optional>

namespace vocalia {

// Where a top-level window's frame stands while the program puts it at a
// chosen corner. Until the window manager frames the window its frame is not
// known, and a window manager may take the corner for the place of the
// inside; the program then moves the window once more, so that the frame
// sits at the corner. Until the window manager has answered that move, the
// window's place is the chosen corner, not the place the window manager
// shows in between: a close in that moment stores the corner, and the window
// never creeps by a title bar from run to run.
class FrameCorner
{
public:
    // A report of the window's place: the corner of its inside and of its
    // frame, both on the screen; the same point while no frame is known.
    struct Reading
    {
        QPoint inside;
        QPoint frame;
    };

    // The frame is to stand at corner.
    void place(QPoint corner);
    // Takes in a report of the window system's (not one of this program's
    // own moves): the corner to move the frame to, once, when the window
    // manager took the corner for the inside's.
    std::optional<QPoint> takeIn(const Reading &now);
    // The corner of the frame, as it is stored.
    QPoint frameCorner(const Reading &now) const;

private:
    QPoint m_corner;
    // Placed, and the window manager has not yet shown the frame at the
    // corner (nor the window elsewhere).
    bool m_owed = false;
    bool m_moveAsked = false;
};

} // namespace vocalia

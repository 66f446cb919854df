#pragma once

#include "shell/framecorner.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QTimer>

class QWidget;

namespace vocalia {

// Follows a top-level window's place and size while it is in the normal
// state: the corner of its frame and the size of its inside, as they are
// stored. Read when the window is maximised or minimised it still answers
// the normal ones, also just after the window was asked to leave that state
// and the window manager has not answered yet.
class NormalGeometry : public QObject
{
    Q_OBJECT
public:
    explicit NormalGeometry(QWidget *window);

    QRect rect() const;
    // Notes the window's place and size now; a hidden window gets no move or
    // resize events, so whoever places one says so here.
    void record();
    // Puts the frame's corner at corner. Before the window is shown its frame
    // is not known, and the window manager may put the inside there instead;
    // once the frame is known the window is moved where it was meant to be.
    // Until the window manager has taken that move, the place is the corner
    // (see FrameCorner), so that a window closed in that moment comes back
    // where it was and never creeps by a title bar from run to run.
    void placeFrame(QPoint corner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inNormalState() const;
    FrameCorner::Reading reading() const;
    // The normal place and size now.
    QRect now() const;

    void undoMovesOnTheWay();
    void correctCorner();

    QWidget *m_window;
    // The latest normal place and size last; a few kept to undo the moves a
    // window manager makes on its way to maximising.
    QList<QRect> m_history;
    FrameCorner m_corner;
    // Placed and not yet seen in a frame. The frame becomes known a little
    // after the window is shown, without an event of its own: looked for a
    // few times.
    bool m_cornerPending = false;
    bool m_ownMove = false;
    QTimer m_cornerCheck;
    int m_cornerChecksLeft = 0;
};

} // namespace vocalia

#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;
class QRectF;

namespace vocalia {

// The program's pictures, drawn as vector shapes so they stay crisp at any
// screen density.
QPixmap splashPicture(int width, qreal devicePixelRatio);
QIcon programIcon();
// The program's mark (a speech bubble with sound waves) filling the square r;
// also what the desktop's icon files are made from.
void drawProgramMark(QPainter &p, const QRectF &r);

// The toolbar's pictures.
enum class ToolbarPicture { Sources, Test, Stop, Save, Mute, Weather, Translate };
// Drawn afresh for every size and density asked for; greyed when disabled.
QIcon toolbarIcon(ToolbarPicture picture);

// The picture of a buddy list row by the number the row carries (pictures in
// buddies/currentsource.h), drawn afresh like the toolbar's; a null icon for
// a number that has no picture, such as -1.
QIcon buddyIcon(int picture);

} // namespace vocalia

#pragma once

#include <QIcon>
#include <QPixmap>

namespace vocalia {

// The program's pictures, drawn as vector shapes so they stay crisp at any
// screen density.
QPixmap splashPicture(int width, qreal devicePixelRatio);
QIcon programIcon();

// The toolbar's pictures.
enum class ToolbarPicture { Sources, Test, Stop, Save, Mute, Weather, Translate };
// Drawn afresh for every size and density asked for; greyed when disabled.
QIcon toolbarIcon(ToolbarPicture picture);

} // namespace vocalia

#pragma once

#include <QIcon>
#include <QPixmap>

namespace vocalia {

// The program's pictures, drawn as vector shapes so they stay crisp at any
// screen density.
QPixmap SplashPicture(int width, qreal devicePixelRatio);
QIcon ProgramIcon();

// The toolbar's pictures.
enum class ToolbarPicture { Sources, Test, Stop, Save, Mute, Weather, Translate };
// Drawn afresh for every size and density asked for; greyed when disabled.
QIcon ToolbarIcon(ToolbarPicture picture);

} // namespace vocalia

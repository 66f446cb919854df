#pragma once

#include <QIcon>
#include <QPixmap>

namespace vocalia {

// The program's pictures, drawn as vector shapes so they stay crisp at any
// screen density.
QPixmap SplashPicture(int width, qreal devicePixelRatio);
QIcon ProgramIcon();

} // namespace vocalia

#pragma once

#include "text/yieldhooks.h"

#include <QString>

namespace vocalia::text {

// Cuts every markup tag (a "<" through the first ">") out of the text, tag
// after tag from the front, joining what stood around it. Stops at the first
// ">" that comes before the next "<", and when a stop is requested (looked
// at before each tag).
QString stripMarkup(const QString &text, const YieldHooks &hooks);

} // namespace vocalia::text

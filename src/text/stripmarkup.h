#pragma once

#include "text/yieldclock.h"

#include <QString>

namespace vocalia {
class EventPump;
struct RunState;
} // namespace vocalia

namespace vocalia::text {

// Cuts every markup tag (a "<" through the first ">") out of the text, tag
// after tag from the front, joining what stood around it. Stops at the first
// ">" that comes before the next "<", and when StopRequested is set; lets
// events run between removals as the clock says.
QString StripMarkup(const QString &text, const RunState &state, EventPump &pump);
QString StripMarkup(const QString &text, const RunState &state, EventPump &pump, YieldClock &clock);

} // namespace vocalia::text

#include "base/speechcontrol.h"

#include <cmath>

namespace vocalia {

int halfSpan(int minimum, int maximum)
{
    return static_cast<int>(std::nearbyint((static_cast<double>(maximum) - minimum) / 2.0));
}

} // namespace vocalia

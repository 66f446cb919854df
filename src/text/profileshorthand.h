#pragma once

#include <QString>

namespace vocalia {
struct RunState;
}

namespace vocalia::text {

// Speaks age/sex/location tokens such as 23/M/CA or 23/F/NY/PIC as phrases
// ("23 year old Male from California"). Every token with a "/M/" is done
// before any with a "/F/"; each token's phrase replaces every copy of it.
// With StopRequested set the text comes back unchanged.
QString ExpandProfileShorthand(const QString &text, const RunState &state);

// The spoken name of a two-letter state code, empty when it is not one.
QString StateName(QStringView code);

} // namespace vocalia::text

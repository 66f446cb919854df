#pragma once

#include <QString>

namespace vocalia::text {

// Speaks age/sex/location tokens such as 23/M/CA or 23/F/NY/PIC as phrases
// ("23 year old Male from California"). Every token with a "/M/" is done
// before any with a "/F/"; each token's phrase replaces every copy of it.
// Once the user has asked to stop, the text comes back unchanged.
QString expandProfileShorthand(const QString &text, bool stopRequested);

// The spoken name of a two-letter state code, empty when it is not one.
QString stateName(QStringView code);

} // namespace vocalia::text

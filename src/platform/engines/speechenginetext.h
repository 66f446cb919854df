#pragma once

#include <QByteArray>
#include <QString>

namespace vocalia {

// A text as the speech engines read it: NUL-terminated UTF-8. NUL characters
// would cut the text short and unpaired surrogates would give invalid UTF-8,
// so both become blanks, as do other control characters (tab and line
// breaks stay).
QByteArray speechEngineText(const QString &text);

} // namespace vocalia

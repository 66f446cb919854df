#pragma once

#include <QString>

namespace vocalia::test {

// Whether the program named application on this desktop's accessibility
// bus (any letter case) shows fragment in the name or the text of one of
// its objects, read as a screen reader reads them. For a test to know
// that a program has shown a line before it goes on; the desktop is the
// one the test process is pointed at (DesktopSession).
bool accessibleTextShows(const QString &application, const QString &fragment);

} // namespace vocalia::test

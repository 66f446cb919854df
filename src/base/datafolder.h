#pragma once

#include <QString>

namespace vocalia {

// The folder of the files Vocalia ships (the help pages, the acronym
// dictionary): the installed data folder (share/vocalia, found relative to
// the program) when there is one, else the program's own folder, where the
// build puts them.
QString shippedDataFolder();
// The same choice for a given program folder.
QString shippedDataFolderFor(const QString &programFolder);

} // namespace vocalia

#pragma once

#include <QString>

namespace vocalia {

// The platform's version record: major, minor and platform kind (2 = NT).
struct VersionRecord
{
    int major = 0;
    int minor = 0;
    int platformKind = 0;
};

QString windowsVersionName(const VersionRecord &version);
// Class of the text control inside MSN conversation windows.
QString richEditClassFor(const QString &versionName);

} // namespace vocalia

#include "base/versionrecord.h"

namespace vocalia {

QString windowsVersionName(const VersionRecord &version)
{
    const bool nt = version.platformKind == 2;
    switch (version.major) {
    case 3:
        return nt ? QStringLiteral("Windows NT 3.x") : QStringLiteral("Windows 3.x");
    case 4:
        if (nt)
            return QStringLiteral("Windows NT 4.0");
        return version.minor == 0 ? QStringLiteral("Windows 95") : QStringLiteral("Windows 98");
    case 5:
        return QStringLiteral("Windows 2000");
    default:
        return QStringLiteral("Unknown Windows Version");
    }
}

QString richEditClassFor(const QString &versionName)
{
    if (versionName == QLatin1String("Windows 2000") || versionName == QLatin1String("Windows NT 4.0"))
        return QStringLiteral("RichEdit20W");
    return QStringLiteral("RichEdit20A");
}

} // namespace vocalia

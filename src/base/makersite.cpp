#include "base/makersite.h"

#include "base/buildinfo.h"
#include "base/datafolder.h"

#include <QDir>
#include <QUrl>

namespace vocalia {

QString makerSite()
{
    return makerSiteFor(QString::fromUtf16(buildinfo::MakerSite), shippedDataFolder());
}

QString makerSiteFor(const QString &configured, const QString &programFolder)
{
    QString siteText = configured.trimmed();
    if (siteText.isEmpty())
        siteText =
            QUrl::fromLocalFile(QDir(programFolder).absoluteFilePath(QStringLiteral("site"))).toString();
    while (siteText.endsWith(QLatin1Char('/')))
        siteText.chop(1);
    return siteText;
}

QString productCode()
{
    return QString::fromUtf16(buildinfo::ProductCode);
}

QString makerPage(const QString &makerSite, const QString &path)
{
    QString page = path;
    if (QUrl(makerSite).isLocalFile()) {
        const qsizetype query = page.indexOf(QLatin1Char('?'));
        if (query >= 0)
            page.truncate(query);
        if (page.endsWith(QLatin1String(".asp")))
            page = page.chopped(4) + QStringLiteral(".htm");
    }
    return makerSite + page;
}

QString makerProductPage(const QString &makerSite, const QString &path, const QString &productCode)
{
    return makerPage(makerSite, path + productCode);
}

QString makerSiteHostName(const QString &makerSite)
{
    const QUrl url(makerSite);
    if (url.isLocalFile())
        return QDir::toNativeSeparators(url.toLocalFile());
    if (!url.host().isEmpty())
        return url.host();
    // Not an address at all: name it as it was given rather than nothing.
    return makerSite.isEmpty() ? QStringLiteral("the Vocalia! help pages") : makerSite;
}

} // namespace vocalia

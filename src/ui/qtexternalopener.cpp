#include "ui/qtexternalopener.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace vocalia {

bool QtExternalOpener::open(const QString &target)
{
    QUrl url(target);
    if (url.isRelative() || url.scheme().size() == 1) // a path, or a drive letter read as a scheme
        url = QUrl::fromLocalFile(target);
    // The desktop's handler is started in the background and cannot report a
    // missing file; look for it here so that the user is told.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    const bool opened = QDesktopServices::openUrl(url);
    QGuiApplication::restoreOverrideCursor();
    return opened;
}

} // namespace vocalia

#include "base/datafolder.h"

#include "base/buildinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vocalia {

QString shippedDataFolder()
{
    const QString program =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return shippedDataFolderFor(program);
}

QString shippedDataFolderFor(const QString &programFolder)
{
    const QDir program(programFolder);
    const QString installed =
        QDir::cleanPath(program.absoluteFilePath(QString::fromUtf16(buildinfo::DataFolderFromProgram)));
    if (QFileInfo(installed).isDir())
        return installed;
    return program.absolutePath();
}

} // namespace vocalia

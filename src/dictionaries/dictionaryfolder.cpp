#include "dictionaries/dictionaryfolder.h"

#include "base/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vocalia::dictionaries {

namespace {

QString findAcronymFile(const QString &folder)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(QString::fromUtf16(AcronymFileName));
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &file : files) {
        if (file.toUpper() == QStringView(AcronymFileName))
            return dir.filePath(file);
    }
    return {};
}

} // namespace

QString dictionaryFolder()
{
    const QString program = QCoreApplication::applicationDirPath();
    return resolveDictionaryFolder(program, shippedDataFolderFor(program),
                                   QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString resolveDictionaryFolder(const QString &programFolder, const QString &dataFolder)
{
    return resolveDictionaryFolder(programFolder, programFolder, dataFolder);
}

QString resolveDictionaryFolder(const QString &programFolder, const QString &shippedFolder,
                                const QString &dataFolder)
{
    // Installed, the shipped files lie elsewhere: the program's folder is
    // the system's (writable for root), never the place for the user's files.
    const QFileInfo program(programFolder);
    const bool shippedBeside = QDir(shippedFolder).absolutePath() == QDir(programFolder).absolutePath();
    if (shippedBeside && program.isDir() && program.isWritable())
        return program.absoluteFilePath();

    // A home that cannot be written (read-only) still gets the
    // shipped acronyms, read where they are shipped; edits cannot be saved
    // there, and the editor says so.
    if (!seedDictionaryFolder(dataFolder, shippedFolder) && !findAcronymFile(shippedFolder).isEmpty())
        return QDir(shippedFolder).absolutePath();
    return QDir(dataFolder).absolutePath();
}

bool seedDictionaryFolder(const QString &folder, const QString &shippedFolder)
{
    QDir data(folder);
    if (!data.mkpath(QStringLiteral(".")))
        return false;
    if (findAcronymFile(data.absolutePath()).isEmpty()) {
        const QString shipped = findAcronymFile(shippedFolder);
        const QString copy = data.filePath(QString::fromUtf16(AcronymFileName));
        // The copy is the user's own to edit, whatever the shipped file's mode.
        if (!shipped.isEmpty() && QFile::copy(shipped, copy))
            QFile::setPermissions(copy,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return true;
}

QStringList listDictionaryFiles(const QString &folder)
{
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.imt")});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

QString acronymFilePath(const QString &folder)
{
    const QString found = findAcronymFile(folder);
    return found.isEmpty() ? QDir(folder).filePath(QString::fromUtf16(AcronymFileName)) : found;
}

QString dictionaryFilePath(const QString &folder, const QString &name)
{
    // Any name without a separator, with ".imt" behind it, is one file name
    // in the folder ("." and ".." cannot end in ".imt").
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(0)))
        return {};
    const QDir dir(folder);
    const QString usual = dir.filePath(name + QStringLiteral(".imt"));
    if (QFileInfo::exists(usual))
        return usual;
    // The menu lists "Slang.IMT" as "Slang": the same file is the one read
    // and written under that name.
    const QStringList files = listDictionaryFiles(folder);
    for (const QString &file : files) {
        if (file.section(u'.', 0, 0) == name && file.size() == name.size() + 4)
            return dir.filePath(file);
    }
    return usual;
}

} // namespace vocalia::dictionaries

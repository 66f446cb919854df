#include "platform/storage/runtimelockinstance.h"

#include "base/logcategories.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vocalia {

const char *const RuntimeLockInstance::FileName = "invalid.vocalia.Vocalia.lock";

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder of this user's that nobody else can put files into (or swap
// for a link to somewhere else).
bool privateFolder(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The process number the holder wrote into the file; empty when unknown.
QString holderOf(int fd)
{
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    bool number = false;
    const qint64 pid = QByteArray(text, got > 0 ? static_cast<int>(got) : 0).trimmed().toLongLong(&number);
    return number && pid > 0 ? QString::number(pid) : QString();
}

} // namespace

RuntimeLockInstance::RuntimeLockInstance(const QString &folder, QObject *parent)
    : ProgramInstance(parent), m_folder(folder)
{
}

RuntimeLockInstance::~RuntimeLockInstance()
{
    // The file stays: removing it would let a start that has just opened
    // it lock a file nobody else sees.
    if (m_fd >= 0)
        ::close(m_fd);
}

QString RuntimeLockInstance::defaultFolder(QString *why)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && privateFolder(runtime))
        return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        *why = QStringLiteral("there is no runtime folder and no home folder to keep a lock in");
        return {};
    }
    const QString folder = cache + QStringLiteral("/Vocalia!");
    QDir().mkpath(cache);
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        *why =
            QStringLiteral("the folder %1 for its lock cannot be made (%2)").arg(folder, systemError(errno));
        return {};
    }
    if (!privateFolder(folder)) {
        *why = QStringLiteral("the folder %1 for its lock is not this user's alone").arg(folder);
        return {};
    }
    return folder;
}

ProgramInstance::Claim RuntimeLockInstance::claim()
{
    QString why;
    const QString folder = m_folder.isEmpty() ? defaultFolder(&why) : m_folder;
    if (folder.isEmpty())
        return {Outcome::Sole, why};
    m_fileName = folder + QLatin1Char('/') + QLatin1String(FileName);
    const int fd =
        ::open(QFile::encodeName(m_fileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return {Outcome::Sole,
                QStringLiteral("the lock file %1 cannot be opened (%2)").arg(m_fileName, systemError(errno))};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        const QString holder = holderOf(fd);
        ::close(fd);
        if (error != EWOULDBLOCK)
            return {
                Outcome::Sole,
                QStringLiteral("the lock file %1 cannot be locked (%2)").arg(m_fileName, systemError(error))};
        const QString who =
            holder.isEmpty() ? QStringLiteral("another process") : QStringLiteral("process %1").arg(holder);
        return {Outcome::Unreachable,
                QStringLiteral("without a session bus it cannot be asked to come to the front (%1 holds %2)")
                    .arg(who, m_fileName)};
    }
    m_fd = fd;
    // For people looking at the file; the lock itself is what counts.
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0) < 0)
        qCWarning(logging::instance, "vocalia: the lock file %s cannot be written: %s",
                  qUtf8Printable(m_fileName), std::strerror(errno));
    return {};
}

} // namespace vocalia

#pragma once

#include "base/programinstance.h"

namespace vocalia {

// One copy per user where there is no session bus: a lock (flock) on a file
// in the user's runtime folder, held for the whole run. The system drops the
// lock when its holder ends, however it ends, so the file a killed copy left
// is simply taken over. A running copy cannot be asked anything this way: a
// later start finds it unreachable.
class RuntimeLockInstance : public ProgramInstance
{
    Q_OBJECT
public:
    // folder: where the lock file goes; defaultFolder() when empty.
    explicit RuntimeLockInstance(const QString &folder = QString(), QObject *parent = nullptr);
    ~RuntimeLockInstance() override;
    RuntimeLockInstance(const RuntimeLockInstance &) = delete;
    RuntimeLockInstance &operator=(const RuntimeLockInstance &) = delete;

    Claim claim() override;
    // The file claim() locked or found locked; empty before.
    QString lockFileName() const { return m_fileName; }

    // The user's runtime folder ($XDG_RUNTIME_DIR) when nobody else can
    // write to it; otherwise a folder of the program's own in the user's
    // cache folder, made with mode 0700. Empty, with the reason in *why,
    // when neither can be had.
    static QString defaultFolder(QString *why);
    static const char *const FileName;

private:
    QString m_folder;
    QString m_fileName;
    int m_fd = -1;
};

} // namespace vocalia

#pragma once

#include <QByteArray>
#include <QMap>

namespace vocalia::test {

// What /proc tells about the running processes.

// The parent process of each running process, by process id.
QMap<qint64, qint64> parentsOfProcesses();
// A process's command name (at most 15 characters); empty when it is gone.
QByteArray commandOf(qint64 pid);
// Its resident memory (VmRSS) in kB; -1 when it is gone or tells none.
qint64 residentKb(qint64 pid);

} // namespace vocalia::test

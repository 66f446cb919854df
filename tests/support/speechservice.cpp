#include "support/speechservice.h"

#include "support/childprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

namespace vocalia::test {

SpeechService::~SpeechService()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000))
            m_daemon.kill();
    }
}

QString SpeechService::address() const
{
    return QStringLiteral("unix_socket:") + QDir(m_dir.path()).filePath(QStringLiteral("speechd.sock"));
}

QString SpeechService::start()
{
    if (!m_pulse.start())
        return QStringLiteral("no audio server: ") + m_pulse.errorString();
    const QDir dir(m_dir.path());
    dir.mkpath(QStringLiteral("run"));
    QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString socket = dir.filePath(QStringLiteral("speechd.sock"));
    QProcessEnvironment env = m_pulse.clientEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    m_daemon.setProcessEnvironment(env);
    m_daemon.setStandardOutputFile(dir.filePath(QStringLiteral("speechd.log")));
    m_daemon.setStandardErrorFile(dir.filePath(QStringLiteral("speechd.log")), QIODevice::Append);
    endWithThisProcess(m_daemon);
    m_daemon.start(QStringLiteral("speech-dispatcher"),
                   {QStringLiteral("--run-single"), QStringLiteral("--timeout"), QStringLiteral("60"),
                    QStringLiteral("--socket-path"), socket, QStringLiteral("--log-dir"), m_dir.path(),
                    QStringLiteral("--log-level"), QStringLiteral("1")});
    if (!m_daemon.waitForStarted())
        return QStringLiteral("speech-dispatcher did not start");
    const QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(socket)) {
        if (deadline.hasExpired() || m_daemon.state() != QProcess::Running)
            return QStringLiteral("speech-dispatcher did not open its socket");
        m_daemon.waitForFinished(50);
    }
    qputenv("SPEECHD_ADDRESS", address().toLocal8Bit());
    return {};
}

} // namespace vocalia::test

#include "support/headlesssway.h"

#include "support/childprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace vocalia::test {

HeadlessSway::~HeadlessSway()
{
    stop();
}

void HeadlessSway::stop()
{
    endChildProcess(m_sway);
}

QString HeadlessSway::start()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sway")).isEmpty())
        return QStringLiteral("sway is not installed (package sway)");
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    const QString config = m_dir.filePath(QStringLiteral("sway.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1").arg(config);
    file.write("xwayland disable\noutput HEADLESS-1 resolution 800x600\n");
    file.close();
    m_runtimeDir = m_dir.filePath(QStringLiteral("run"));
    m_clientRuntimeDir = m_dir.filePath(QStringLiteral("client"));
    QDir().mkdir(m_runtimeDir);
    QDir().mkdir(m_clientRuntimeDir);
    for (const QString &dir : {m_runtimeDir, m_clientRuntimeDir})
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeOther);
    QFile::setPermissions(config, QFile::permissions(config) | QFile::ReadOther);
    QStringList command{QStringLiteral("sway"), QStringLiteral("-c"), config};
    if (::geteuid() == 0) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody || ::chown(m_runtimeDir.toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid) != 0)
            return QStringLiteral("sway cannot run as root, and the user nobody cannot be had");
        // The parent's death is told to sway itself, after the change of user.
        command = QStringList{QStringLiteral("setpriv"),
                              QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                              QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                              QStringLiteral("--clear-groups"),
                              QStringLiteral("--pdeathsig=TERM"),
                              QStringLiteral("--")} +
                  command;
    }
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), m_runtimeDir);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    m_sway.setProcessEnvironment(env);
    m_sway.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_sway.setStandardOutputFile(QProcess::nullDevice());
    endWithThisProcess(m_sway);
    m_sway.start(command.takeFirst(), command);
    if (!m_sway.waitForStarted())
        return QStringLiteral("sway did not start: %1").arg(m_sway.errorString());
    const QDeadlineTimer deadline(30000);
    // Up once its socket and its command socket are there.
    while (true) {
        m_socket = findSocket(QStringLiteral("wayland-"));
        if (!m_socket.isEmpty() && !findSocket(QStringLiteral("sway-ipc.")).isEmpty())
            break;
        if (deadline.hasExpired() || m_sway.state() != QProcess::Running)
            return QStringLiteral("sway did not come up");
        m_sway.waitForFinished(50);
    }
    return {};
}

QString HeadlessSway::findSocket(const QString &prefix) const
{
    const QDir dir(m_runtimeDir);
    for (const QString &name : dir.entryList({prefix + u'*'}, QDir::System | QDir::Files)) {
        if (!name.endsWith(QLatin1String(".lock")))
            return dir.filePath(name);
    }
    return {};
}

QProcessEnvironment HeadlessSway::clientEnvironment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    base.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_clientRuntimeDir);
    base.insert(QStringLiteral("SWAYSOCK"), findSocket(QStringLiteral("sway-ipc.")));
    base.remove(QStringLiteral("DISPLAY"));
    return base;
}

bool HeadlessSway::command(const QStringList &arguments) const
{
    QProcess swaymsg;
    swaymsg.setProcessEnvironment(clientEnvironment());
    swaymsg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    swaymsg.setStandardOutputFile(QProcess::nullDevice());
    swaymsg.start(QStringLiteral("swaymsg"), arguments);
    return swaymsg.waitForFinished(20000) && swaymsg.exitStatus() == QProcess::NormalExit &&
           swaymsg.exitCode() == 0;
}

} // namespace vocalia::test

#include "support/realchatclients.h"

#include "sources/sourcelist.h"
#include "support/childprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace vocalia::test {

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray pidginAccounts(const QString &nick, quint16 port)
{
    return "<?xml version='1.0' encoding='UTF-8' ?>\n<account version='1.0'>\n <account>\n"
           "  <protocol>prpl-irc</protocol>\n  <name>" +
           nick.toUtf8() + "@127.0.0.1</name>\n  <settings>\n   <setting name='port' type='int'>" +
           QByteArray::number(port) +
           "</setting>\n   <setting name='ssl' type='bool'>0</setting>\n"
           "   <setting name='realname' type='string'>" +
           nick.toUtf8() + "</setting>\n   <setting name='username' type='string'>" + nick.toUtf8() +
           "</setting>\n  </settings>\n  <settings ui='gtk-gaim'>\n"
           "   <setting name='auto-login' type='bool'>1</setting>\n  </settings>\n </account>\n</account>\n";
}

QByteArray pidginBuddyList(const QString &nick, const QStringList &channels)
{
    QByteArray chats;
    for (const QString &channel : channels) {
        chats += "   <chat proto='prpl-irc' account='" + nick.toUtf8() +
                 "@127.0.0.1'>\n    <component name='channel'>" + channel.toUtf8() +
                 "</component>\n    <setting name='gtk-autojoin' type='bool'>1</setting>\n   </chat>\n";
    }
    return "<?xml version='1.0' encoding='UTF-8' ?>\n<purple version='1.0'>\n <blist>\n"
           "  <group name='Chats'>\n" +
           chats + "  </group>\n </blist>\n <privacy/>\n</purple>\n";
}

QByteArray konversationSettings(const QString &nick, quint16 port, const QStringList &channels)
{
    QByteArrayList groups;
    QByteArray sections;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const QByteArray group = "Channel " + QByteArray::number(i);
        groups.append(group);
        sections += "\n[" + group + "]\nName=" + channels.at(i).toUtf8() + "\n";
    }
    return "[General]\nShowServerList=false\n\n[Identity 0]\nName=Default Identity\nIdent=" + nick.toUtf8() +
           "\nNicknames=" + nick.toUtf8() + "\nRealname=" + nick.toUtf8() +
           "\n\n[ServerGroup 0]\nName=Local\nIdentity=Default Identity\nServerList=Server 0\n"
           "AutoConnect=true\nAutoJoinChannels=" +
           groups.join(',') + "\n\n[Server 0]\nServer=127.0.0.1\nPort=" + QByteArray::number(port) + "\n" +
           sections;
}

// HexChat's settings: the user's nick, no network list at the start and no
// dialog asking which channels to join.
QByteArray hexChatSettings(const QString &nick)
{
    const QByteArray name = nick.toUtf8();
    return "version = 2.16.1\ngui_slist_skip = 1\ngui_join_dialog = 0\nirc_nick1 = " + name +
           "\nirc_nick2 = " + name + "_\nirc_nick3 = " + name + "__\nirc_user_name = " + name +
           "\nirc_real_name = " + name + "\n";
}

// One network, the test's server, connected to at the start (flags: cycle
// through its servers, the global user settings, connect at start) and the
// channels joined.
QByteArray hexChatNetworks(const QString &nick, quint16 port, const QStringList &channels)
{
    QByteArray network = "v=2.16.1\n\nN=Local\nI=" + nick.toUtf8() + "\ni=" + nick.toUtf8() +
                         "_\nU=" + nick.toUtf8() + "\nR=" + nick.toUtf8() +
                         "\nE=UTF-8 (Unicode)\nF=11\nD=0\nS=127.0.0.1/" + QByteArray::number(port) + "\n";
    for (const QString &channel : channels)
        network += "J=" + channel.toUtf8() + "\n";
    return network + "\n";
}

// What a tool printed, once it has ended.
QString runTool(const QProcessEnvironment &environment, const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

bool RealChatClient::missing(Kind kind)
{
    return QStandardPaths::findExecutable(program(kind)).isEmpty();
}

QString RealChatClient::windowClass() const
{
    // The class the source's reader looks for.
    const SourceDescriptor *descriptor = sourceDescriptor(source());
    return descriptor ? descriptor->readerKind.toString() : QString();
}

QString RealChatClient::source() const
{
    switch (m_kind) {
    case Kind::Pidgin:
        return QStringLiteral("Pidgin");
    case Kind::Konversation:
        return QStringLiteral("Konversation");
    case Kind::HexChat:
        return QStringLiteral("HexChat");
    }
    return QString();
}

QString RealChatClient::program(Kind kind)
{
    switch (kind) {
    case Kind::Pidgin:
        return QStringLiteral("pidgin");
    case Kind::Konversation:
        return QStringLiteral("konversation");
    case Kind::HexChat:
        return QStringLiteral("hexchat");
    }
    return QString();
}

bool RealChatClient::start(const QString &nick, quint16 port, const QStringList &channels,
                           const QProcessEnvironment &session, bool accessible)
{
    m_environment = session;
    m_environment.insert(QStringLiteral("HOME"), m_home.path());
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    m_environment.remove(QStringLiteral("NO_AT_BRIDGE"));
    const QString program = setUp(nick, port, channels, accessible);
    if (program.isEmpty())
        return false;
    m_process.setProcessEnvironment(m_environment);
    // Their chatter on standard error says nothing about the test.
    m_process.setStandardOutputFile(m_home.filePath(QStringLiteral("client.log")));
    m_process.setStandardErrorFile(m_home.filePath(QStringLiteral("client.log")), QIODevice::Append);
    m_process.start(program, {});
    if (!m_process.waitForStarted())
        return false;
    return m_kind != Kind::HexChat || waitForHexChatWindow();
}

QString RealChatClient::setUp(const QString &nick, quint16 port, const QStringList &channels, bool accessible)
{
    switch (m_kind) {
    case Kind::Pidgin: {
        // GTK 2 programs join the accessibility bus through these modules.
        if (accessible)
            m_environment.insert(QStringLiteral("GTK_MODULES"), QStringLiteral("gail:atk-bridge"));
        else
            m_environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        const QString purple = m_home.filePath(QStringLiteral(".purple"));
        if (!writeFile(purple + QStringLiteral("/accounts.xml"), pidginAccounts(nick, port)) ||
            !writeFile(purple + QStringLiteral("/blist.xml"), pidginBuddyList(nick, channels)))
            return QString();
        return program(m_kind);
    }
    case Kind::Konversation:
        if (accessible) {
            m_environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
            m_environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        } else {
            m_environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("0"));
        }
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                             m_onWayland ? QStringLiteral("wayland") : QStringLiteral("xcb"));
        if (!writeFile(m_home.filePath(QStringLiteral("config/konversationrc")),
                       konversationSettings(nick, port, channels)))
            return QString();
        return program(m_kind);
    case Kind::HexChat: {
        // HexChat is read over its D-Bus interface; the accessibility bus is
        // no business of it.
        if (!accessible)
            m_environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        const QString folder = m_home.filePath(QStringLiteral("config/hexchat"));
        if (!writeFile(folder + QStringLiteral("/hexchat.conf"), hexChatSettings(nick)) ||
            !writeFile(folder + QStringLiteral("/servlist.conf"), hexChatNetworks(nick, port, channels)))
            return QString();
        return program(m_kind);
    }
    }
    return QString();
}

bool RealChatClient::waitForHexChatWindow()
{
    // Started as root, HexChat first shows a warning it waits on: the
    // dialog is answered (its button takes Return) as a user would.
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && running()) {
        const QStringList windows = runTool(m_environment, QStringLiteral("xdotool"),
                                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--pid"), QString::number(pid())})
                                        .split(u'\n', Qt::SkipEmptyParts);
        for (const QString &window : windows) {
            const QString type =
                runTool(m_environment, QStringLiteral("xprop"),
                        {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_WINDOW_TYPE")});
            if (!type.contains(QLatin1String("_NET_WM_WINDOW_TYPE_DIALOG")))
                return true;
            runTool(m_environment, QStringLiteral("xdotool"),
                    {QStringLiteral("windowfocus"), window, QStringLiteral("key"), QStringLiteral("Return")});
        }
        QThread::msleep(200);
    }
    return false;
}

void RealChatClient::stop()
{
    endChildProcess(m_process, 10000);
}

RealChatClient::~RealChatClient()
{
    stop();
}

} // namespace vocalia::test

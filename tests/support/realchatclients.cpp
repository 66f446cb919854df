#include "support/realchatclients.h"

#include "sources/sourcelist.h"
#include "support/childprocess.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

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

} // namespace

bool RealChatClient::missing(Kind kind)
{
    return QStandardPaths::findExecutable(kind == Kind::Pidgin ? QStringLiteral("pidgin")
                                                               : QStringLiteral("konversation"))
        .isEmpty();
}

QString RealChatClient::windowClass() const
{
    // The class the source's reader looks for.
    const SourceDescriptor *descriptor = sourceDescriptor(source());
    return descriptor ? descriptor->readerKind.toString() : QString();
}

QString RealChatClient::source() const
{
    return m_kind == Kind::Pidgin ? QStringLiteral("Pidgin") : QStringLiteral("Konversation");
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
    QString program;
    if (m_kind == Kind::Pidgin) {
        // GTK 2 programs join the accessibility bus through these modules.
        if (accessible)
            m_environment.insert(QStringLiteral("GTK_MODULES"), QStringLiteral("gail:atk-bridge"));
        else
            m_environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        const QString purple = m_home.filePath(QStringLiteral(".purple"));
        if (!writeFile(purple + QStringLiteral("/accounts.xml"), pidginAccounts(nick, port)) ||
            !writeFile(purple + QStringLiteral("/blist.xml"), pidginBuddyList(nick, channels)))
            return false;
        program = QStringLiteral("pidgin");
    } else {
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
            return false;
        program = QStringLiteral("konversation");
    }
    m_process.setProcessEnvironment(m_environment);
    // Their chatter on standard error says nothing about the test.
    m_process.setStandardOutputFile(m_home.filePath(QStringLiteral("client.log")));
    m_process.setStandardErrorFile(m_home.filePath(QStringLiteral("client.log")), QIODevice::Append);
    m_process.start(program, {});
    return m_process.waitForStarted();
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

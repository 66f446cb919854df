#include "support/desktopchatclient.h"

#include "support/childprocess.h"
#include "support/xmppserver.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>

#include <unistd.h>

namespace vocalia::test {

namespace {

const QString Telepathy = QStringLiteral("/usr/lib/telepathy/");
const QString Python = QStringLiteral("/usr/bin/python3");
// The resource Gajim signs in with.
const QString GajimResource = QStringLiteral("desktop");

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Telepathy's account store as the account manager keeps it: one account
// of the IRC connection manager, on and signing in by itself.
QByteArray telepathyAccount(const QString &nick, quint16 port)
{
    const QByteArray name = nick.toUtf8();
    return "[idle/irc/" + name +
           "0]\nmanager=idle\nprotocol=irc\nDisplayName=Local\nEnabled=true\n"
           "ConnectAutomatically=true\nAutomaticPresence=2;available;;\nparam-account=" +
           name + "\nparam-server=127.0.0.1\nparam-port=" + QByteArray::number(port) +
           "\nparam-username=" + name + "\nparam-fullname=" + name + "\n";
}

// Polari's settings in GLib's key file: the channel to join, and shown.
QByteArray polariSettings(const QString &nick, const QString &channel)
{
    const QByteArray room = "{'account': <'/org/freedesktop/Telepathy/Account/idle/irc/" + nick.toUtf8() +
                            "0'>, 'channel': <'" + channel.toUtf8() + "'>}";
    return "[org/gnome/polari]\nsaved-channel-list=[" + room + "]\nlast-selected-channel=" + room + "\n";
}

// irssi's set-up: one server it signs in to, one channel it joins, and the
// channel in the first window, so that the terminal shows it rather than
// the server's messages.
QByteArray irssiConfig(const QString &nick, quint16 port, const QString &channel)
{
    const QByteArray name = nick.toUtf8();
    return "servers = (\n  { address = \"127.0.0.1\"; chatnet = \"Local\"; port = \"" +
           QByteArray::number(port) +
           "\"; autoconnect = \"yes\"; }\n);\n"
           "chatnets = { Local = { type = \"IRC\"; }; };\n"
           "channels = ( { name = \"" +
           channel.toUtf8() +
           "\"; chatnet = \"Local\"; autojoin = \"yes\"; } );\n"
           "settings = { core = { real_name = \"" +
           name + "\"; user_name = \"" + name + "\"; nick = \"" + name +
           "\"; }; };\n"
           "windows = { 1 = { items = ( { type = \"CHANNEL\"; chat_type = \"IRC\"; name = \"" +
           channel.toUtf8() + "\"; tag = \"Local\"; } ); }; };\n";
}

// Writes Gajim's settings database (its own schema, from the installed
// Gajim) with one account: a plain connection to the server on 127.0.0.1,
// the password kept in the settings instead of a keyring, and no question
// before an unencrypted sign-in.
const char GajimSetup[] = R"(
import json, sqlite3, sys
from gajim.common.settings import CREATE_SQL
path, user, host, port, password, resource = sys.argv[1:7]
con = sqlite3.connect(path)
con.executescript(CREATE_SQL)
con.execute("UPDATE settings SET settings = ? WHERE name = 'app'",
            (json.dumps({'use_keyring': False, 'check_for_update': False}),))
account = {'name': user, 'hostname': host, 'password': password, 'resource': resource,
           'active': True, 'autoconnect': True, 'account_label': user,
           'use_custom_host': True, 'custom_host': '127.0.0.1', 'custom_port': int(port),
           'custom_type': 'PLAIN', 'use_plain_connection': True,
           'confirm_unencrypted_connection': False}
con.execute('INSERT INTO account_settings(account, settings) VALUES(?, ?)',
            (user, json.dumps({'account': account, 'contact': {}, 'group_chat': {}})))
con.commit()
)";

// Gajim will not start as root, and a test desktop run as root has nobody
// else whose programs may join its accessibility bus (that bus lets in its
// own user only): Gajim is started in a Python that says it is not root.
const char GajimAsRoot[] = R"(
import os, sys
os.geteuid = lambda: 65534
sys.argv[0] = 'gajim'
from gajim.gajim import main
main()
)";

bool installed(const QString &program)
{
    return program.startsWith(u'/') ? QFile::exists(program)
                                    : !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

bool DesktopChatClient::missing(Kind kind)
{
    QStringList programs;
    switch (kind) {
    case Kind::Polari:
        programs = {QStringLiteral("polari"), QStringLiteral("mc-wait-for-name"),
                    Telepathy + QStringLiteral("mission-control-5"),
                    Telepathy + QStringLiteral("telepathy-idle")};
        break;
    case Kind::Irssi:
        programs = {QStringLiteral("irssi"), QStringLiteral("xfce4-terminal")};
        break;
    case Kind::Gajim:
        programs = {QStringLiteral("gajim"), Python};
        break;
    }
    programs << QStringLiteral("xdotool");
    return !std::all_of(programs.begin(), programs.end(), installed);
}

QString DesktopChatClient::busName() const
{
    switch (m_kind) {
    case Kind::Polari:
        return QStringLiteral("polari");
    case Kind::Irssi:
        return QStringLiteral("xfce4-terminal");
    case Kind::Gajim:
        return QStringLiteral("org.gajim.Gajim");
    }
    return QString();
}

void DesktopChatClient::prepareEnvironment(const QProcessEnvironment &session)
{
    m_environment = session;
    m_environment.insert(QStringLiteral("HOME"), m_home.path());
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    // GSettings from a file in its home, not from the desktop's database.
    m_environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    m_environment.remove(QStringLiteral("NO_AT_BRIDGE"));
    m_environment.remove(QStringLiteral("GTK_A11Y"));
}

bool DesktopChatClient::startOnIrc(const QString &nick, quint16 port, const QString &channel,
                                   const QProcessEnvironment &session)
{
    if (!onIrc(m_kind))
        return false;
    prepareEnvironment(session);
    return m_kind == Kind::Polari ? startPolari(nick, port, channel) : startIrssi(nick, port, channel);
}

bool DesktopChatClient::startPolari(const QString &nick, quint16 port, const QString &channel)
{
    const QString data = m_home.filePath(QStringLiteral("data"));
    if (!writeFile(data + QStringLiteral("/telepathy/mission-control/accounts.cfg"),
                   telepathyAccount(nick, port)) ||
        !writeFile(m_home.filePath(QStringLiteral("config/glib-2.0/settings/keyfile")),
                   polariSettings(nick, channel)) ||
        // Polari's welcome window comes only once in a home.
        !writeFile(data + QStringLiteral("/polari/initial-setup-completed"), QByteArray()))
        return false;
    // The session bus would start Telepathy's services itself, but with its
    // own home and without ending them with the test: they are started
    // here, before Polari asks for them.
    for (const char *service : {"telepathy-idle", "telepathy-logger", "mission-control-5"}) {
        if (!startService(Telepathy + QLatin1String(service), {}))
            return false;
    }
    if (!runTool(QStringLiteral("mc-wait-for-name"),
                 {QStringLiteral("org.freedesktop.Telepathy.AccountManager")}))
        return false;
    return startProgram(QStringLiteral("polari"), {});
}

bool DesktopChatClient::startIrssi(const QString &nick, quint16 port, const QString &channel)
{
    const QString irssiHome = m_home.filePath(QStringLiteral("irssi"));
    if (!writeFile(irssiHome + QStringLiteral("/config"), irssiConfig(nick, port, channel)))
        return false;
    // A terminal process of its own (not one window of a shared one), so
    // that it ends with the test and its windows are told by its pid.
    return startProgram(QStringLiteral("xfce4-terminal"),
                        {QStringLiteral("--disable-server"), QStringLiteral("--title=irssi"),
                         QStringLiteral("--geometry=100x30"), QStringLiteral("-x"), QStringLiteral("irssi"),
                         QStringLiteral("--home=") + irssiHome});
}

bool DesktopChatClient::startOnXmpp(const QString &user, const QString &password, quint16 port,
                                    const QProcessEnvironment &session)
{
    if (onIrc(m_kind))
        return false;
    prepareEnvironment(session);
    const QString settings = m_home.filePath(QStringLiteral("config/gajim/settings.sqlite"));
    QDir().mkpath(QFileInfo(settings).path());
    if (!runTool(Python, {QStringLiteral("-c"), QString::fromLatin1(GajimSetup), settings, user,
                          QLatin1String(XmppServer::Domain), QString::number(port), password, GajimResource}))
        return false;
    m_fullJid = XmppServer::jid(user) + u'/' + GajimResource;
    const QStringList command = gajimCommand();
    return startProgram(command.first(), command.mid(1));
}

QStringList DesktopChatClient::gajimCommand() const
{
    if (::geteuid() == 0)
        return {Python, QStringLiteral("-c"), QString::fromLatin1(GajimAsRoot)};
    return {QStringLiteral("gajim")};
}

bool DesktopChatClient::openChat(const QString &jid)
{
    if (m_kind != Kind::Gajim || !running())
        return false;
    // A second start hands the link to the running Gajim and ends.
    const QStringList command = gajimCommand();
    return runTool(command.first(),
                   command.mid(1) + QStringList{QStringLiteral("xmpp:") + jid + QStringLiteral("?message")});
}

bool DesktopChatClient::typeLine(const QString &text)
{
    if (!running())
        return false;
    // Its visible windows of any class: "search" takes a pattern, and
    // without --all it would take windows matching either.
    const QStringList window = {QStringLiteral("search"),         QStringLiteral("--sync"),
                                QStringLiteral("--all"),          QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"),          QString::number(pid()),
                                QStringLiteral("--class"),        QStringLiteral("."),
                                QStringLiteral("windowactivate"), QStringLiteral("--sync")};
    // The line's end typed with it: a separate "key Return" does not reach
    // Polari's entry (GTK 4 takes those keys as another device's).
    return runTool(QStringLiteral("xdotool"),
                   window + QStringList{QStringLiteral("type"), QStringLiteral("--delay"),
                                        QStringLiteral("20"), text + u'\r'});
}

bool DesktopChatClient::startService(const QString &program, const QStringList &arguments)
{
    auto service = std::make_unique<QProcess>();
    service->setProcessEnvironment(m_environment);
    service->setStandardOutputFile(m_home.filePath(QStringLiteral("services.log")), QIODevice::Append);
    service->setStandardErrorFile(m_home.filePath(QStringLiteral("services.log")), QIODevice::Append);
    endWithThisProcess(*service);
    service->start(program, arguments);
    const bool started = service->waitForStarted();
    m_services.push_back(std::move(service));
    return started;
}

bool DesktopChatClient::startProgram(const QString &program, const QStringList &arguments)
{
    m_process.setProcessEnvironment(m_environment);
    // Its chatter says nothing about the test, but tells why it failed.
    m_process.setStandardOutputFile(m_home.filePath(QStringLiteral("client.log")));
    m_process.setStandardErrorFile(m_home.filePath(QStringLiteral("client.log")), QIODevice::Append);
    endWithThisProcess(m_process);
    m_process.start(program, arguments);
    return m_process.waitForStarted();
}

bool DesktopChatClient::runTool(const QString &program, const QStringList &arguments, int timeoutMs) const
{
    QProcess tool;
    tool.setProcessEnvironment(m_environment);
    tool.setStandardOutputFile(m_home.filePath(QStringLiteral("tools.log")), QIODevice::Append);
    tool.setStandardErrorFile(m_home.filePath(QStringLiteral("tools.log")), QIODevice::Append);
    endWithThisProcess(tool);
    tool.start(program, arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        endChildProcess(tool);
        return false;
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QString DesktopChatClient::output() const
{
    QString text;
    for (const char *name : {"client.log", "services.log", "tools.log"}) {
        QFile file(m_home.filePath(QLatin1String(name)));
        if (file.open(QIODevice::ReadOnly))
            text += QStringLiteral("--- %1\n").arg(QLatin1String(name)) + QString::fromUtf8(file.readAll());
    }
    return text;
}

void DesktopChatClient::stop()
{
    endChildProcess(m_process, 10000);
    // The services in the reverse order of their start: the account
    // manager before the connection manager it drives.
    for (auto it = m_services.rbegin(); it != m_services.rend(); ++it)
        endChildProcess(**it);
    m_services.clear();
}

DesktopChatClient::~DesktopChatClient()
{
    stop();
}

} // namespace vocalia::test

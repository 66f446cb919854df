#include "support/webchat.h"

#include "support/childprocess.h"
#include "support/ircserver.h"
#include "support/vocaliarun.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpSocket>

namespace vocalia::test {

namespace {

// The package of the test's own that serves the sign-in page beside the chat
// (same origin, so that what it keeps in the browser is the chat's).
constexpr char SignInPackage[] = "vocalia-test-signin";

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson();
}

QByteArray serverConfig(quint16 port, const QString &nick, quint16 ircPort, const QStringList &channels)
{
    const QJsonObject network{
        {"name", "Test"}, {"host", "127.0.0.1"}, {"port", ircPort},  {"tls", false},
        {"nick", nick},   {"username", nick},    {"realname", nick}, {"join", channels.join(u',')}};
    // No history kept (the optional message store is not installed), no
    // link previews fetched, no identd, only the test's own network.
    const QJsonObject config{{"public", false},
                             {"host", "127.0.0.1"},
                             {"port", port},
                             {"reverseProxy", false},
                             {"prefetch", false},
                             {"disableMediaPreview", true},
                             {"messageStorage", QJsonArray()},
                             {"fileUpload", QJsonObject{{"enable", false}}},
                             {"identd", QJsonObject{{"enable", false}}},
                             {"leaveMessage", ""},
                             {"lockNetwork", true},
                             {"defaults", network}};
    return "\"use strict\";\nmodule.exports = " + QJsonDocument(config).toJson() + ";\n";
}

QByteArray userFile(const QString &nick, quint16 ircPort, const QStringList &channels, const QString &token)
{
    QJsonArray joined;
    for (const QString &channel : channels)
        joined.append(QJsonObject{{"name", channel}});
    const QJsonObject network{{"name", "Test"},   {"host", "127.0.0.1"}, {"port", ircPort},
                              {"tls", false},     {"nick", nick},        {"username", nick},
                              {"realname", nick}, {"channels", joined}};
    // The server keeps a session by its token's SHA-512; no password signs in.
    const QString tokenHash =
        QString::fromLatin1(QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha512).toHex());
    const QJsonObject session{
        {"lastUse", QDateTime::currentMSecsSinceEpoch()}, {"ip", "127.0.0.1"}, {"agent", "Vocalia test"}};
    return json(QJsonObject{{"password", ""},
                            {"log", false},
                            {"sessions", QJsonObject{{tokenHash, session}}},
                            {"clientSettings", QJsonObject()},
                            {"networks", QJsonArray{network}}});
}

// A JavaScript string literal of text (JSON quotes strings as JavaScript does).
QByteArray jsString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// What the sign-in page keeps for the chat's page: the session, and page
// notifications on (a setting only the browser keeps). The chat's own
// notification sound is off: the tests record what Vocalia says. Then it
// opens the first channel: the server numbers its windows in the order it
// makes them, the network's own first, then the user's channels.
QByteArray signInScript(const QString &nick, const QString &token)
{
    const QJsonObject settings{{"desktopNotifications", true}, {"notification", false}};
    const QString settingsText = QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact));
    return "localStorage.setItem(\"user\", " + jsString(nick) + ");\nlocalStorage.setItem(\"token\", " +
           jsString(token) + ");\nlocalStorage.setItem(\"settings\", " + jsString(settingsText) +
           ");\nlocation.replace(\"/#/chan-2\");\n";
}

// The server asks the internet for its release notes when it starts; the
// tests reach nothing but 127.0.0.1, so names other than localhost are not
// looked up at all.
constexpr char OfflineScript[] = R"(const dns = require("dns");
const lookup = dns.lookup;
dns.lookup = function (host, options, callback) {
  if (host === "127.0.0.1" || host === "localhost")
    return lookup.apply(this, arguments);
  const done = typeof options === "function" ? options : callback;
  const error = Object.assign(new Error("no network in the tests: " + host), {code: "ENOTFOUND", hostname: host});
  process.nextTick(done, error);
  return {};
};
)";

// Whether an HTTP GET of path on 127.0.0.1:port answers 200.
bool serves(quint16 port, const QString &path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write("GET " + path.toUtf8() + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    while (!answer.contains("\r\n") && socket.waitForReadyRead(2000))
        answer += socket.readAll();
    return answer.startsWith("HTTP/1.1 200") || answer.startsWith("HTTP/1.0 200");
}

QString signInPath()
{
    return QStringLiteral("/packages/%1/signin.html").arg(QLatin1String(SignInPackage));
}

} // namespace

QString WebChat::installPath()
{
    const QString configured = qEnvironmentVariable("VOCALIA_WEBCHAT_DIR");
    return configured.isEmpty() ? QStringLiteral(VOCALIA_WEBCHAT_DIR) : configured;
}

QString WebChat::missing()
{
    const QDir dir(installPath());
    if (!QFile::exists(dir.filePath(QStringLiteral("node_modules/node/bin/node"))) ||
        !QFile::exists(dir.filePath(QStringLiteral("node_modules/thelounge/index.js"))))
        return QStringLiteral("the web chat is not installed in %1 (scripts/common.sh: install_webchat)")
            .arg(dir.path());
    return QString();
}

bool WebChat::writeSetUp(const QString &nick, quint16 ircPort, const QStringList &channels)
{
    const QString token = QString::number(QRandomGenerator::global()->generate64(), 16) +
                          QString::number(QRandomGenerator::global()->generate64(), 16);
    const QDir home(m_home.path());
    const QDir package(
        home.filePath(QStringLiteral("packages/node_modules/") + QLatin1String(SignInPackage)));
    const QString packageName = QLatin1String(SignInPackage);
    return writeWholeFile(home.filePath(QStringLiteral("config.js")),
                          serverConfig(m_port, nick, ircPort, channels)) &&
           writeWholeFile(home.filePath(QStringLiteral("users/%1.json").arg(nick)),
                          userFile(nick, ircPort, channels, token)) &&
           writeWholeFile(home.filePath(QStringLiteral("offline.js")), OfflineScript) &&
           writeWholeFile(
               home.filePath(QStringLiteral("packages/package.json")),
               json(QJsonObject{{"private", true}, {"dependencies", QJsonObject{{packageName, "1.0.0"}}}})) &&
           writeWholeFile(package.filePath(QStringLiteral("package.json")),
                          json(QJsonObject{{"name", packageName},
                                           {"version", "1.0.0"},
                                           {"main", "index.js"},
                                           {"thelounge", QJsonObject{{"supports", ">=4.0.0"}}}})) &&
           writeWholeFile(
               package.filePath(QStringLiteral("index.js")),
               "module.exports = {\n  onServerStart(api) {\n"
               "    api.PublicFiles.add(\"signin.html\");\n    api.PublicFiles.add(\"signin.js\");\n"
               "  },\n};\n") &&
           writeWholeFile(package.filePath(QStringLiteral("signin.html")),
                          "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Signing in</title>"
                          "<script src=\"signin.js\"></script></head><body></body></html>\n") &&
           writeWholeFile(package.filePath(QStringLiteral("signin.js")), signInScript(nick, token));
}

QString WebChat::start(const QString &nick, quint16 ircPort, const QStringList &channels)
{
    const QString why = missing();
    if (!why.isEmpty())
        return why;
    const QDir install(installPath());
    // A port taken by someone else between the probe and the start is
    // tried again with another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freeLocalPort();
        if (!writeSetUp(nick, ircPort, channels))
            return QStringLiteral("cannot write the web chat's set-up in ") + m_home.path();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("THELOUNGE_HOME"), m_home.path());
        env.insert(QStringLiteral("NODE_ENV"), QStringLiteral("production"));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(m_home.path());
        // Its log goes to a file: a pipe nobody reads fills up and stops
        // the server in the middle of a test.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_home.filePath(QStringLiteral("server.log")), QIODevice::Append);
        endWithThisProcess(m_process);
        m_process.start(install.filePath(QStringLiteral("node_modules/node/bin/node")),
                        {QStringLiteral("--require"), m_home.filePath(QStringLiteral("offline.js")),
                         install.filePath(QStringLiteral("node_modules/thelounge/index.js")),
                         QStringLiteral("start")});
        if (!m_process.waitForStarted())
            return QStringLiteral("the web chat's server did not start");
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            if (serves(m_port, signInPath()))
                return QString();
            m_process.waitForFinished(200);
        }
        endChildProcess(m_process);
    }
    return QStringLiteral("the web chat's server did not come up: ") + log();
}

QString WebChat::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString WebChat::pageUrl() const
{
    return origin() + signInPath();
}

QString WebChat::log() const
{
    QFile file(QDir(m_home.path()).filePath(QStringLiteral("server.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void WebChat::stop()
{
    endChildProcess(m_process);
}

WebChat::~WebChat()
{
    stop();
}

} // namespace vocalia::test

#include "support/webbrowser.h"

#include "support/childprocess.h"
#include "support/desktopsession.h"
#include "support/vocaliarun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <unistd.h>

namespace vocalia::test {

namespace {

QString programOf(WebBrowser::Kind kind)
{
    return kind == WebBrowser::Kind::Chromium ? QStringLiteral("chromium") : QStringLiteral("firefox-esr");
}

// Chromium's preferences of a profile that has been used and closed
// cleanly (no "restore pages?" bar), with page notifications allowed for
// origin and nothing offered (translation, passwords).
QByteArray chromiumPreferences(const QString &origin)
{
    const QJsonObject notifications{{origin + QStringLiteral(",*"), QJsonObject{{"setting", 1}}}};
    const QJsonObject profile{
        {"exit_type", "Normal"},
        {"exited_cleanly", true},
        {"password_manager_enabled", false},
        {"content_settings", QJsonObject{{"exceptions", QJsonObject{{"notifications", notifications}}}}}};
    return QJsonDocument(QJsonObject{{"profile", profile},
                                     {"browser", QJsonObject{{"has_seen_welcome_page", true},
                                                             {"check_default_browser", false}}},
                                     {"translate", QJsonObject{{"enabled", false}}},
                                     {"credentials_enable_service", false}})
        .toJson();
}

// Firefox's preferences: no first-run pages or questions, nothing fetched
// from the internet, page notifications allowed without a question (for
// every page: the profile is the test's own).
QByteArray firefoxPreferences()
{
    const QList<std::pair<const char *, const char *>> preferences{
        {"browser.shell.checkDefaultBrowser", "false"},
        {"browser.startup.homepage_override.mstone", "\"ignore\""},
        {"startup.homepage_welcome_url", "\"\""},
        {"startup.homepage_welcome_url.additional", "\"\""},
        {"browser.aboutwelcome.enabled", "false"},
        {"browser.startup.firstrunSkipsHomepage", "true"},
        {"datareporting.policy.dataSubmissionEnabled", "false"},
        {"datareporting.policy.dataSubmissionPolicyBypassNotification", "true"},
        {"toolkit.telemetry.reportingpolicy.firstRun", "false"},
        {"toolkit.startup.max_resumed_crashes", "-1"},
        {"browser.sessionstore.resume_from_crash", "false"},
        {"browser.tabs.warnOnClose", "false"},
        {"browser.warnOnQuit", "false"},
        {"browser.translations.enable", "false"},
        {"signon.rememberSignons", "false"},
        {"app.update.auto", "false"},
        {"app.normandy.enabled", "false"},
        {"extensions.update.enabled", "false"},
        {"extensions.getAddons.cache.enabled", "false"},
        {"browser.safebrowsing.malware.enabled", "false"},
        {"browser.safebrowsing.phishing.enabled", "false"},
        {"browser.safebrowsing.downloads.enabled", "false"},
        {"network.captive-portal-service.enabled", "false"},
        {"network.connectivity-service.enabled", "false"},
        {"network.dns.disablePrefetch", "true"},
        {"network.prefetch-next", "false"},
        {"dom.push.connection.enabled", "false"},
        {"media.gmp-manager.updateEnabled", "false"},
        {"browser.newtabpage.enabled", "false"},
        {"browser.region.update.enabled", "false"},
        {"services.settings.server", "\"http://127.0.0.1:9/\""},
        {"accessibility.force_disabled", "0"},
        // The desktop's notification service shows them, as on a user's
        // desktop; a page may post them without asking first.
        {"alerts.useSystemBackend", "true"},
        {"permissions.default.desktop-notification", "1"},
    };
    QByteArray text;
    for (const auto &[name, value] : preferences)
        text += QByteArray("user_pref(\"") + name + "\", " + value + ");\n";
    return text;
}

} // namespace

bool WebBrowser::missing(Kind kind)
{
    return QStandardPaths::findExecutable(programOf(kind)).isEmpty() ||
           QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

QString WebBrowser::applicationName(Kind kind)
{
    return kind == Kind::Chromium ? QStringLiteral("Chromium") : QStringLiteral("Firefox");
}

bool WebBrowser::writeProfile(const QString &origin)
{
    const QDir home(m_home.path());
    if (m_kind == Kind::Chromium)
        return writeWholeFile(home.filePath(QStringLiteral("profile/Default/Preferences")),
                              chromiumPreferences(origin)) &&
               writeWholeFile(home.filePath(QStringLiteral("profile/First Run")), QByteArray());
    return writeWholeFile(home.filePath(QStringLiteral("profile/user.js")), firefoxPreferences());
}

QStringList WebBrowser::arguments(const QString &url) const
{
    const QString profile = QDir(m_home.path()).filePath(QStringLiteral("profile"));
    if (m_kind == Kind::Firefox)
        return {QStringLiteral("--profile"),
                profile,
                QStringLiteral("--no-remote"),
                QStringLiteral("--new-instance"),
                QStringLiteral("-width"),
                QStringLiteral("1100"),
                QStringLiteral("-height"),
                QStringLiteral("850"),
                url};
    QStringList arguments{QStringLiteral("--user-data-dir=") + profile,
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--no-default-browser-check"),
                          QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"),
                          QStringLiteral("--disable-sync"),
                          QStringLiteral("--disable-default-apps"),
                          QStringLiteral("--disable-client-side-phishing-detection"),
                          QStringLiteral("--disable-features=Translate,MediaRouter,OptimizationHints"),
                          QStringLiteral("--password-store=basic"),
                          QStringLiteral("--ozone-platform=x11"),
                          QStringLiteral("--disable-gpu"),
                          QStringLiteral("--window-position=0,0"),
                          QStringLiteral("--window-size=1100,850")};
    // Its sandbox refuses to run as root.
    if (::geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    return arguments << url;
}

QString WebBrowser::start(const QString &url, const QString &origin, const DesktopSession &session)
{
    if (missing(m_kind))
        return programOf(m_kind) + QStringLiteral(" or xdotool is not installed");
    if (!session.turnAccessibilityOn())
        return QStringLiteral("the accessibility bus did not answer");
    if (!writeProfile(origin))
        return QStringLiteral("cannot write the browser's profile in ") + m_home.path();
    m_environment = session.environment();
    const QDir home(m_home.path());
    m_environment.insert(QStringLiteral("HOME"), m_home.path());
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    m_environment.remove(QStringLiteral("NO_AT_BRIDGE"));
    m_environment.insert(QStringLiteral("MOZ_CRASHREPORTER_DISABLE"), QStringLiteral("1"));
    m_environment.insert(QStringLiteral("MOZ_ENABLE_WAYLAND"), QStringLiteral("0"));
    m_process.setProcessEnvironment(m_environment);
    // Their chatter on standard error says nothing about the test.
    m_process.setStandardOutputFile(home.filePath(QStringLiteral("browser.log")));
    m_process.setStandardErrorFile(home.filePath(QStringLiteral("browser.log")), QIODevice::Append);
    endWithThisProcess(m_process);
    m_process.start(programOf(m_kind), arguments(url));
    if (!m_process.waitForStarted())
        return programOf(m_kind) + QStringLiteral(" did not start");
    // Its window: the one visible window of its process (Chromium's class
    // names its profile).
    const QDeadlineTimer deadline(90000);
    while (m_window.isEmpty()) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return programOf(m_kind) + QStringLiteral(" showed no window");
        QProcess search;
        search.setProcessEnvironment(m_environment);
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(pid())});
        if (search.waitForFinished(10000))
            m_window = QString::fromLatin1(search.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
        if (m_window.isEmpty())
            m_process.waitForFinished(300);
    }
    return QString();
}

bool WebBrowser::xdotool(const QStringList &arguments) const
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(m_environment);
    xdotool.setProcessChannelMode(QProcess::ForwardedChannels);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    return xdotool.waitForFinished(30000) && xdotool.exitStatus() == QProcess::NormalExit &&
           xdotool.exitCode() == 0;
}

QString WebBrowser::title() const
{
    QProcess name;
    name.setProcessEnvironment(m_environment);
    name.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), m_window});
    if (m_window.isEmpty() || !name.waitForFinished(10000) || name.exitCode() != 0)
        return QString();
    return QString::fromUtf8(name.readAllStandardOutput()).trimmed();
}

bool WebBrowser::activate()
{
    return !m_window.isEmpty() &&
           xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window});
}

bool WebBrowser::type(const QString &text)
{
    // "type" takes every argument after it as text.
    // Sent to the window with the focus: browsers ignore keys sent to a
    // window directly, as any made-up event.
    return activate() &&
           xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

bool WebBrowser::pressKeys(const QString &keys)
{
    return activate() && xdotool({QStringLiteral("key"), keys});
}

bool WebBrowser::minimise()
{
    return !m_window.isEmpty() &&
           xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), m_window});
}

void WebBrowser::stop()
{
    endChildProcess(m_process, 10000);
}

WebBrowser::~WebBrowser()
{
    stop();
}

} // namespace vocalia::test

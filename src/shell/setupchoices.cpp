#include "shell/setupchoices.h"

#include "base/options.h"
#include "base/settingskeys.h"
#include "base/settingsstore.h"
#include "base/userprompts.h"

namespace vocalia {

namespace {
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A whole number, perhaps signed and with blanks around it; as a wide
// integer so that a long run of digits still counts as a (huge) number.
std::optional<long double> wholeNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    const bool negative = t[0] == QLatin1Char('-');
    if (negative || t[0] == QLatin1Char('+'))
        ++i;
    if (i == t.size())
        return std::nullopt;
    long double value = 0;
    for (; i < t.size(); ++i) {
        if (!t[i].isDigit() || t[i].unicode() > '9')
            return std::nullopt;
        value = value * 10 + (t[i].unicode() - '0');
    }
    return negative ? -value : value;
}
} // namespace

SetupChoices::SetupChoices(Options &options, SettingsStore &store, UserPrompts &prompts)
    : m_options(options), m_store(store), m_prompts(prompts)
{
}

SetupChoices::Shown SetupChoices::shown() const
{
    Shown s;
    s.pollInterval = QString::number(m_options.pollInterval);
    s.announceChatArrivals = m_options.announceChatArrivals == 1;
    s.acronymsEnabled = m_options.acronymsEnabled == 1;
    s.startMinimized = m_options.startMinimized;
    s.proxyHost = readSetting(m_store, keys::ProxyHost);
    s.proxyPort = readSetting(m_store, keys::ProxyPort);
    s.minimizeToTray = readSetting(m_store, keys::MinimizeToTray) == QLatin1String("1");
    s.zipCode = readSetting(m_store, keys::ZipCode);
    s.myNames = readSetting(m_store, keys::MyNames);
    s.notifyApps = readSetting(m_store, keys::NotifyApps);
    s.chatApps = readSetting(m_store, keys::ChatApps);
    s.speechEngine = readSetting(m_store, keys::SpeechEngine) == u"1" ? 1 : 0;
    return s;
}

QStringList SetupChoices::speechEngineNames()
{
    return {QStringLiteral("espeak-ng (built in)"), QStringLiteral("Desktop speech service")};
}

void SetupChoices::setAnnounceChatArrivals(bool checked)
{
    m_options.announceChatArrivals = checked ? 1 : 0;
}

void SetupChoices::setAcronymsEnabled(bool checked)
{
    m_options.acronymsEnabled = checked ? 1 : 0;
}

void SetupChoices::setStartMinimized(bool checked)
{
    m_options.startMinimized = checked;
}

void SetupChoices::setMinimizeToTray(bool checked)
{
    writeSetting(m_store, keys::MinimizeToTray, flag(checked));
}

QString SetupChoices::takePollInterval(const QString &text)
{
    if (const auto value = wholeNumber(text)) {
        if (*value < MinimumPollInterval)
            m_options.pollInterval = MinimumPollInterval;
        else if (*value > MaximumPollInterval)
            m_options.pollInterval = MaximumPollInterval;
        else
            m_options.pollInterval = static_cast<int>(*value);
    }
    // Text that is no number leaves the interval alone; the field then shows
    // the interval still in force rather than the pasted text.
    return QString::number(m_options.pollInterval);
}

std::optional<int> SetupChoices::accept(const QString &proxyHost, const QString &proxyPort)
{
    const auto port = wholeNumber(proxyPort);
    if (!proxyPort.trimmed().isEmpty() && (!port || *port < 0 || *port > MaximumPort)) {
        m_prompts.showMessage(QStringLiteral("The proxy port must be a number from 0 to 65535."),
                              UserPrompts::Icon::Exclamation);
        return std::nullopt;
    }

    writeSetting(m_store, keys::PollInterval, QString::number(m_options.pollInterval));
    writeSetting(m_store, keys::AnnounceChatArrivals, QString::number(m_options.announceChatArrivals));
    writeSetting(m_store, keys::AcronymsEnabled, QString::number(m_options.acronymsEnabled));
    writeSetting(m_store, keys::StartMinimized,
                 m_options.startMinimized ? QStringLiteral("True") : QStringLiteral("False"));

    if (proxyHost != readSetting(m_store, keys::ProxyHost) ||
        proxyPort != readSetting(m_store, keys::ProxyPort)) {
        m_prompts.showMessage(QStringLiteral("Please restart application after setting proxy information."),
                              UserPrompts::Icon::Information);
        writeSetting(m_store, keys::ProxyHost, proxyHost);
        writeSetting(m_store, keys::ProxyPort, proxyPort);
        m_options.currentProxyHost = proxyHost;
        m_options.currentProxyPort = port ? static_cast<int32_t>(*port) : 0;
    }
    return m_options.pollInterval;
}

void SetupChoices::takeNameLists(const QString &myNames, const QString &notifyApps,
                                 const std::optional<QString> &chatApps)
{
    // Left as it was, the list is not stored: a later version's default
    // list still reaches the user who never changed it.
    if (chatApps && splitNameList(*chatApps) != m_options.chatApps) {
        m_options.chatApps = splitNameList(*chatApps);
        writeSetting(m_store, keys::ChatApps, m_options.chatApps.join(QStringLiteral(", ")));
    }
    m_options.myNames = splitNameList(myNames);
    m_options.notifyApps = splitNameList(notifyApps);
    writeSetting(m_store, keys::MyNames, m_options.myNames.join(QStringLiteral(", ")));
    writeSetting(m_store, keys::NotifyApps, m_options.notifyApps.join(QStringLiteral(", ")));
    // The user's own names count as mentions.
    m_options.readingRules.load(m_store);
}

void SetupChoices::takeSpeechEngine(int engine)
{
    const QString value = engine == 1 ? QStringLiteral("1") : QStringLiteral("0");
    if (value == (readSetting(m_store, keys::SpeechEngine) == u"1" ? u"1" : u"0"))
        return;
    writeSetting(m_store, keys::SpeechEngine, value);
    m_prompts.showMessage(
        QStringLiteral("Please restart application to speak with the speech engine chosen."),
        UserPrompts::Icon::Information);
}

void SetupChoices::close(const QString &zipCode)
{
    writeSetting(m_store, keys::ZipCode, zipCode);
}

bool SetupChoices::acceptsTypedCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('\b');
}

} // namespace vocalia

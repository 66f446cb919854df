#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vocalia {

class SettingsStore;
class UserPrompts;
struct Options;

// The rules of the setup dialog: what it shows, which choice is in force
// and stored when. The dialog forwards each user action here.
class SetupChoices
{
public:
    static constexpr int MinimumPollInterval = 100;
    static constexpr int MaximumPollInterval = 20000;
    static constexpr int MaximumPort = 65535;

    // What the dialog shows when it opens.
    struct Shown
    {
        QString pollInterval;
        bool announceChatArrivals = false;
        bool acronymsEnabled = false;
        bool startMinimized = false;
        QString proxyHost;
        QString proxyPort;
        bool minimizeToTray = false;
        QString zipCode;
        QString myNames;
        QString notifyApps;
        QString chatApps;
        // 0: espeak-ng (built in), 1: the desktop's speech service.
        int speechEngine = 0;
    };
    // The speech engine choices, in the order the dialog lists them.
    static QStringList speechEngineNames();

    SetupChoices(Options &options, SettingsStore &store, UserPrompts &prompts);

    Shown shown() const;

    // In force at once, stored by OK.
    void setAnnounceChatArrivals(bool checked);
    void setAcronymsEnabled(bool checked);
    void setStartMinimized(bool checked);
    // Stored at once.
    void setMinimizeToTray(bool checked);

    // Takes the typed interval and answers what the field shows now: the
    // interval in force, pulled into 100 to 20000.
    QString takePollInterval(const QString &text);

    // OK: stores the choices and a changed proxy. Answers the poll interval
    // to put on the timer, or nothing when the port is not a port, in which
    // case the dialog stays open and nothing is stored.
    std::optional<int> accept(const QString &proxyHost, const QString &proxyPort);
    // OK, once accept has: the user's own names and the programs whose
    // notifications are read (comma-separated lists) are stored and in
    // force at once.
    // chatApps: the programs "Any chat program" reads; none given: as they are.
    void takeNameLists(const QString &myNames, const QString &notifyApps,
                       const std::optional<QString> &chatApps = std::nullopt);
    // OK, once accept has: the speech engine chosen is stored; a change
    // takes effect when the program is started again, as the user is told.
    void takeSpeechEngine(int engine);
    // The dialog closes, by OK or its close box.
    void close(const QString &zipCode);

    // Typing into the number fields: only digits and Backspace get through.
    static bool acceptsTypedCharacter(QChar c);

private:
    Options &m_options;
    SettingsStore &m_store;
    UserPrompts &m_prompts;
};

} // namespace vocalia

#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace vocalia {

class SettingsStore;

// Settings the program consults often, held in memory for the run and kept
// in step with the store by the setup dialog.
struct Options
{
    int32_t PollInterval = 0;
    int16_t AnnounceChatArrivals = 0;
    int16_t AcronymsEnabled = 0;
    bool StartMinimized = false;
    QString CurrentProxyHost;
    int32_t CurrentProxyPort = 0;
    // The user's own names in chats, beside those the clients are set up
    // with: their lines are never spoken.
    QStringList myNames;
    // The programs whose desktop notifications are read (as they name
    // themselves, any letter case).
    QStringList notifyApps;

    // Loads the poll interval and the option flags. A stored text that is not
    // a number leaves its value as it was.
    void LoadMirrors(const SettingsStore &store);
    // The proxy, read at start-up and written back at exit.
    void LoadProxy(const SettingsStore &store);
    void SaveProxy(SettingsStore &store) const;
};

// The names of a comma-separated list, without blanks around them; empty
// ones left out.
QStringList SplitNameList(const QString &text);

} // namespace vocalia

#pragma once

#include "base/readingrules.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace vocalia {

class SettingsStore;

// Settings the program consults often, held in memory for the run and kept
// in step with the store by the setup dialog.
struct Options
{
    int32_t pollInterval = 0;
    int16_t announceChatArrivals = 0;
    int16_t acronymsEnabled = 0;
    bool startMinimized = false;
    QString currentProxyHost;
    int32_t currentProxyPort = 0;
    // The user's own names in chats, beside those the clients are set up
    // with: their lines are never spoken.
    QStringList myNames;
    // The programs whose desktop notifications are read (as they name
    // themselves, any letter case).
    QStringList notifyApps;
    // The programs "Any chat program" reads (as they name themselves, any
    // letter case), and the programs and conversations left out of it
    // ("program" or "program<TAB>conversation").
    QStringList chatApps;
    QStringList chatLeftOut;
    // What is read of the chats and how.
    ReadingRules readingRules;

    // Loads the poll interval, the option flags and the reading rules. A stored text that is not
    // a number leaves its value as it was.
    void loadMirrors(const SettingsStore &store);
    // The proxy, read at start-up and written back at exit.
    void loadProxy(const SettingsStore &store);
    void saveProxy(SettingsStore &store) const;
};

// The names of a comma-separated list, without blanks around them; empty
// ones left out.
QStringList splitNameList(const QString &text);

} // namespace vocalia

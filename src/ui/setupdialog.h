#pragma once

#include "base/globalkeys.h"
#include "shell/setupchoices.h"
#include "ui/readingpage.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vocalia {

class SettingsStore;
class UserPrompts;
struct Options;

// The setup dialog: poll interval, chat announcements, acronyms, start
// minimised, minimise to the tray, ZIP code, the user's own names, the
// programs whose notifications are read, proxy, and the reading rules. Opened modally from
// the main window; the rules are SetupChoices'.
class SetupDialog : public QDialog
{
    Q_OBJECT
public:
    // setPollInterval puts the interval chosen with OK on the poll timer.
    // chooseKey takes a key for the whole desktop (none: such keys are not
    // offered); notes say what this desktop does not allow.
    SetupDialog(Options &options, SettingsStore &store, UserPrompts &prompts,
                std::function<void(int)> setPollInterval, QWidget *parent = nullptr,
                std::function<std::optional<QString>(GlobalCommand, const QString &)> chooseKey = {},
                const DesktopNotes &notes = {});

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGeneralPage();
    QWidget *buildProxyPage();
    void showChoices();
    void takePollInterval();
    void acceptChoices();

    SetupChoices m_choices;
    std::function<void(int)> m_setPollInterval;
    QTabWidget *m_pages;
    QLineEdit *m_pollInterval;
    QCheckBox *m_announceChatArrivals;
    QCheckBox *m_acronymsEnabled;
    QCheckBox *m_startMinimized;
    QCheckBox *m_minimizeToTray;
    QLineEdit *m_zipCode;
    QLineEdit *m_myNames;
    QLineEdit *m_notifyApps;
    QLineEdit *m_chatApps;
    QComboBox *m_speechEngine;
    QLineEdit *m_proxyHost;
    QLineEdit *m_proxyPort;
    QPushButton *m_okButton;
    bool m_closed = false;
};

} // namespace vocalia

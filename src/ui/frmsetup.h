#pragma once

#include "shell/setupchoices.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vocalia {

class SettingsStore;
class UserPrompts;
struct Options;

// The setup dialog: poll interval, chat announcements, acronyms, start
// minimised, minimise to the tray, ZIP code and proxy. Opened modally from
// the main window; the rules are SetupChoices'.
class FrmSetup : public QDialog
{
    Q_OBJECT
public:
    // setPollInterval puts the interval chosen with OK on the poll timer.
    FrmSetup(Options &options, SettingsStore &store, UserPrompts &prompts,
             std::function<void(int)> setPollInterval, QWidget *parent = nullptr);

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGeneralPage();
    QWidget *buildProxyPage();
    void Form_Load();
    void txtT_LostFocus();
    void cmdOK_Click();

    SetupChoices m_choices;
    std::function<void(int)> m_setPollInterval;
    QTabWidget *m_SSTab1;
    QLineEdit *m_txtT;
    QCheckBox *m_chkAR;
    QCheckBox *m_chkACRO;
    QCheckBox *m_chkMin;
    QCheckBox *m_chkTray;
    QLineEdit *m_txtZip;
    QLineEdit *m_txtHost;
    QLineEdit *m_txtPort;
    QPushButton *m_cmdOK;
    bool m_unloaded = false;
};

} // namespace vocalia

#pragma once

#include <QString>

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
        QString txtT;
        bool chkAR = false;
        bool chkACRO = false;
        bool chkMin = false;
        QString txtHost;
        QString txtPort;
        bool chkTray = false;
        QString txtZip;
    };

    SetupChoices(Options &options, SettingsStore &store, UserPrompts &prompts);

    Shown Form_Load() const;

    // In force at once, stored by OK.
    void chkAR_Click(bool checked);
    void chkACRO_Click(bool checked);
    void chkMin_Click(bool checked);
    // Stored at once.
    void chkTray_Click(bool checked);

    // Takes the typed interval and answers what the field shows now: the
    // interval in force, pulled into 100 to 20000.
    QString txtT_LostFocus(const QString &text);

    // OK: stores the choices and a changed proxy. Answers the poll interval
    // to put on the timer, or nothing when the port is not a port, in which
    // case the dialog stays open and nothing is stored.
    std::optional<int> cmdOK_Click(const QString &txtHost, const QString &txtPort);
    // The dialog closes, by OK or its close box.
    void Form_Unload(const QString &txtZip);

    // Typing into the number fields: only digits and Backspace get through.
    static bool AcceptsTypedCharacter(QChar c);

private:
    Options &m_options;
    SettingsStore &m_store;
    UserPrompts &m_prompts;
};

} // namespace vocalia

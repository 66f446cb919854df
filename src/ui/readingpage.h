#pragma once

#include "base/globalkeys.h"
#include "shell/readingchoices.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace vocalia {

// What this desktop does not let the program do, said on the page.
struct DesktopNotes
{
    // Why copies are read only while the program has the focus.
    QString clipboard;
    // Why there are no keys for the whole desktop, and what to do instead.
    QString keys;
};

// The setup's "Reading" page: every reading rule with a line on what it
// does. A change is stored and in force at once (a text field's when it is
// left or Enter is pressed); an ignore pattern that does not compile is
// refused with the reason shown under it.
class ReadingPage : public QWidget
{
    Q_OBJECT
public:
    // Takes a key for the whole desktop and stores it; answers why not.
    using ChooseKey = std::function<std::optional<QString>(GlobalCommand, const QString &)>;

    // chooseKey: none when such keys cannot be taken (the keys are not
    // shown, but for the stored ones with notes.keys when there is one).
    ReadingPage(Options &options, SettingsStore &store, ChooseKey chooseKey = {}, QWidget *parent = nullptr,
                const DesktopNotes &notes = {});

private:
    void addFilterRules(QFormLayout *form);
    void addPatternRule(QFormLayout *form);
    void addPrefixRule(QFormLayout *form);
    void addShapingRules(QFormLayout *form);
    void addRule(QFormLayout *form, const QString &title, QWidget *control, const QString &explanation);
    QLineEdit *textRule(QFormLayout *form, const char *name, const SettingKey &key, const QString &title,
                        const QString &explanation);
    QSpinBox *numberRule(QFormLayout *form, const char *name, const SettingKey &key, const QString &title,
                         const QString &explanation);
    QComboBox *choiceRule(QFormLayout *form, const char *name, const SettingKey &key, const QString &title,
                          const QStringList &choices, const QString &explanation);
    void addKeys(QFormLayout *form);
    void addKeysUnavailable(QFormLayout *form, const QString &why);
    void addDesktopNote(QFormLayout *form, const char *name, const QString &text);
    void takePattern();
    void takePrefixes();

    ReadingChoices m_choices;
    QLineEdit *m_pattern = nullptr;
    QLabel *m_patternError = nullptr;
    QCheckBox *m_prefixesOn = nullptr;
    QLineEdit *m_prefixes = nullptr;
    ChooseKey m_chooseKey;
    QLabel *m_keyError = nullptr;
};

} // namespace vocalia

#include "ui/readingpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vocalia {

namespace {
// The characters that mark a bot command when the rule is turned on.
const QString DefaultPrefixes = QStringLiteral("!");

struct KeyRow
{
    GlobalCommand command;
    const char *name;
    const SettingKey &setting;
    const char *title;
};
const KeyRow KeyRows[] = {
    {GlobalCommand::Stop, "keyGlobalStop", keys::GlobalKeyStop, "Stop"},
    {GlobalCommand::Repeat, "keyGlobalRepeat", keys::GlobalKeyRepeat, "Repeat"},
    {GlobalCommand::PauseReading, "keyGlobalPause", keys::GlobalKeyPause, "Pause reading"},
};

QLabel *wrappedLabel(const QString &text, const char *name = nullptr)
{
    auto *label = new QLabel(text);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}
} // namespace

ReadingPage::ReadingPage(Options &options, SettingsStore &store, ChooseKey chooseKey, QWidget *parent,
                         const DesktopNotes &notes)
    : QWidget(parent), m_choices(options, store), m_chooseKey(std::move(chooseKey))
{
    auto *rules = new QWidget;
    auto *form = new QFormLayout(rules);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);

    addFilterRules(form);
    addShapingRules(form);
    if (m_chooseKey)
        addKeys(form);
    else if (!notes.keys.isEmpty())
        addKeysUnavailable(form, notes.keys);
    if (!notes.clipboard.isEmpty())
        addDesktopNote(form, "lblClipboardLimited", notes.clipboard);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrReading"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(rules);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

// The rules on which messages are read at all.
void ReadingPage::addFilterRules(QFormLayout *form)
{
    textRule(form, "txtIgnoreNames", keys::IgnoreNames, QStringLiteral("Ignore senders"),
             QStringLiteral("Names separated by commas: their messages are never read and they are "
                            "not added to the buddy list."));
    addPatternRule(form);
    addPrefixRule(form);
    textRule(form, "txtOnlyKeywords", keys::OnlyKeywords, QStringLiteral("Only messages with"),
             QStringLiteral("Words separated by commas: when there are any, only messages holding one of "
                            "them or one of your own names are read."));
    numberRule(form, "spnMaxLength", keys::MaxLength, QStringLiteral("Longest message"),
               QStringLiteral("In characters: a longer message is cut at a word and \"message shortened\" "
                              "is said. 0 reads messages whole."));
}

// An ignore pattern, with the reason under it when it does not compile.
void ReadingPage::addPatternRule(QFormLayout *form)
{
    auto *pattern = new QWidget;
    auto *patternLayout = new QVBoxLayout(pattern);
    patternLayout->setContentsMargins(0, 0, 0, 0);
    m_pattern = new QLineEdit(m_choices.value(keys::IgnorePattern), pattern);
    m_pattern->setObjectName(QStringLiteral("txtIgnorePattern"));
    m_patternError = new QLabel(pattern);
    m_patternError->setObjectName(QStringLiteral("lblPatternError"));
    m_patternError->setWordWrap(true);
    m_patternError->setStyleSheet(QStringLiteral("color: #b00000"));
    m_patternError->hide();
    patternLayout->addWidget(m_pattern);
    patternLayout->addWidget(m_patternError);
    addRule(form, QStringLiteral("Ignore messages matching"), pattern,
            QStringLiteral("A regular expression: a message it matches is not read."));
    connect(m_pattern, &QLineEdit::editingFinished, this, &ReadingPage::takePattern);
}

// Bot commands: a switch and the characters that start them.
void ReadingPage::addPrefixRule(QFormLayout *form)
{
    auto *prefixes = new QWidget;
    auto *prefixLayout = new QHBoxLayout(prefixes);
    prefixLayout->setContentsMargins(0, 0, 0, 0);
    const QString storedPrefixes = m_choices.value(keys::IgnorePrefixes);
    m_prefixesOn = new QCheckBox(QStringLiteral("on, characters:"), prefixes);
    m_prefixesOn->setObjectName(QStringLiteral("chkIgnorePrefixes"));
    m_prefixesOn->setChecked(!storedPrefixes.isEmpty());
    m_prefixes = new QLineEdit(storedPrefixes.isEmpty() ? DefaultPrefixes : storedPrefixes, prefixes);
    m_prefixes->setObjectName(QStringLiteral("txtIgnorePrefixes"));
    m_prefixes->setEnabled(m_prefixesOn->isChecked());
    prefixLayout->addWidget(m_prefixesOn);
    prefixLayout->addWidget(m_prefixes);
    addRule(form, QStringLiteral("Skip bot commands"), prefixes,
            QStringLiteral("A message that starts with one of these characters is not read."));
    connect(m_prefixesOn, &QCheckBox::toggled, this, &ReadingPage::takePrefixes);
    connect(m_prefixes, &QLineEdit::editingFinished, this, &ReadingPage::takePrefixes);
}

// The rules on how a message that is read is said, and on the other
// programs' sound meanwhile.
void ReadingPage::addShapingRules(QFormLayout *form)
{
    auto *squeeze = new QCheckBox(QStringLiteral("Shorten repeats"));
    squeeze->setObjectName(QStringLiteral("chkSqueezeRepeats"));
    squeeze->setChecked(m_choices.value(keys::SqueezeRepeats).trimmed() == u"1");
    addRule(form, QString(), squeeze,
            QStringLiteral("\"nooooo\" is read \"nooo\", and a word said more than three times in a row "
                           "is read three times."));
    connect(squeeze, &QCheckBox::toggled, this, [this](bool on) {
        m_choices.set(keys::SqueezeRepeats, on ? QStringLiteral("1") : QStringLiteral("0"));
    });

    auto *inLanguage = new QCheckBox(QStringLiteral("Speak each message in its language"));
    inLanguage->setObjectName(QStringLiteral("chkSpeakInLanguage"));
    inLanguage->setChecked(m_choices.value(keys::SpeakInLanguage).trimmed() == u"1");
    addRule(form, QString(), inLanguage,
            QStringLiteral("A message plainly in another language (20 characters or more) is read by a "
                           "voice of that language, at the buddy's speed and pitch."));
    connect(inLanguage, &QCheckBox::toggled, this, [this](bool on) {
        m_choices.set(keys::SpeakInLanguage, on ? QStringLiteral("1") : QStringLiteral("0"));
    });

    choiceRule(form, "cboEmoji", keys::Emoji, QStringLiteral("Emoji"),
               {QStringLiteral("as the voice reads them"), QStringLiteral("by their names"),
                QStringLiteral("left out")},
               QStringLiteral("By name, \"😀\" is read \"grinning face\", and a row of the same one is "
                              "read once with how many."));
    choiceRule(form, "cboAnnounceSender", keys::AnnounceSender, QStringLiteral("Say who writes"),
               {QStringLiteral("never"), QStringLiteral("when the sender changes or after a quiet minute"),
                QStringLiteral("before every message")},
               QStringLiteral("The sender's name is said before the message; a buddy's spoken name (the "
                              "buddy list's menu) is said instead when there is one."));
    textRule(form, "txtSenderTemplate", keys::SenderTemplate, QStringLiteral("Words for the sender"),
             QStringLiteral("%1 stands for the sender's name, as in \"%1 says\"."));
    numberRule(form, "spnBacklog", keys::Backlog, QStringLiteral("Many new messages"),
               QStringLiteral("When more than this many arrive at once in a conversation, how many is said "
                              "and only the newest three are read. 0 reads them all."));
    numberRule(form, "spnDuck", keys::Duck, QStringLiteral("Lower other sound"),
               QStringLiteral("In percent: while Vocalia speaks, the other programs' sound is lowered to "
                              "this share of its volume and put back afterwards. 0 leaves it alone."))
        ->setMaximum(99);
}

void ReadingPage::addRule(QFormLayout *form, const QString &title, QWidget *control,
                          const QString &explanation)
{
    auto *cell = new QWidget;
    auto *cellLayout = new QVBoxLayout(cell);
    cellLayout->setContentsMargins(0, 0, 0, 4);
    cellLayout->setSpacing(1);
    cellLayout->addWidget(control);
    auto *note = new QLabel(explanation, cell);
    note->setWordWrap(true);
    QFont small = note->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    note->setFont(small);
    cellLayout->addWidget(note);
    if (title.isEmpty()) {
        form->addRow(cell);
        return;
    }
    auto *label = new QLabel(title, cell);
    label->setBuddy(control);
    form->addRow(label, cell);
}

QLineEdit *ReadingPage::textRule(QFormLayout *form, const char *name, const SettingKey &key,
                                 const QString &title, const QString &explanation)
{
    auto *edit = new QLineEdit(m_choices.value(key));
    edit->setObjectName(QString::fromLatin1(name));
    addRule(form, title, edit, explanation);
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, key] { m_choices.set(key, edit->text()); });
    return edit;
}

QSpinBox *ReadingPage::numberRule(QFormLayout *form, const char *name, const SettingKey &key,
                                  const QString &title, const QString &explanation)
{
    auto *number = new QSpinBox;
    number->setObjectName(QString::fromLatin1(name));
    number->setRange(0, 1'000'000);
    number->setSpecialValueText(QStringLiteral("off"));
    number->setValue(settingToInt(m_choices.value(key)).value_or(0));
    addRule(form, title, number, explanation);
    connect(number, &QSpinBox::valueChanged, this,
            [this, key](int value) { m_choices.set(key, QString::number(value)); });
    return number;
}

QComboBox *ReadingPage::choiceRule(QFormLayout *form, const char *name, const SettingKey &key,
                                   const QString &title, const QStringList &choices,
                                   const QString &explanation)
{
    auto *choice = new QComboBox;
    choice->setObjectName(QString::fromLatin1(name));
    choice->addItems(choices);
    const int stored = settingToInt(m_choices.value(key)).value_or(0);
    choice->setCurrentIndex(stored >= 0 && stored < choices.size() ? stored : 0);
    addRule(form, title, choice, explanation);
    connect(choice, &QComboBox::currentIndexChanged, this,
            [this, key](int index) { m_choices.set(key, QString::number(index)); });
    return choice;
}

void ReadingPage::addKeys(QFormLayout *form)
{
    auto *heading = new QLabel(QStringLiteral("<b>Keys for the whole desktop</b>"));
    form->addRow(heading);
    m_keyError = new QLabel;
    m_keyError->setObjectName(QStringLiteral("lblKeyError"));
    m_keyError->setWordWrap(true);
    m_keyError->setStyleSheet(QStringLiteral("color: #b00000"));
    m_keyError->hide();
    for (const KeyRow &key : KeyRows) {
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto *edit = new QKeySequenceEdit(
            QKeySequence::fromString(m_choices.value(key.setting), QKeySequence::PortableText), row);
        edit->setObjectName(QString::fromLatin1(key.name));
        auto *none = new QPushButton(QStringLiteral("None"), row);
        none->setObjectName(QString::fromLatin1(key.name) + QStringLiteral("None"));
        rowLayout->addWidget(edit);
        rowLayout->addWidget(none);
        const GlobalCommand command = key.command;
        const SettingKey &setting = key.setting;
        const auto take = [this, edit, command, &setting] {
            // One key with its modifiers; what the edit shows is what holds.
            const QKeySequence typed = edit->keySequence();
            const QString wanted =
                typed.isEmpty() ? QString() : QKeySequence(typed[0]).toString(QKeySequence::PortableText);
            const std::optional<QString> error = m_chooseKey(command, wanted);
            m_keyError->setText(error.value_or(QString()));
            m_keyError->setVisible(error.has_value());
            const QSignalBlocker quiet(edit);
            edit->setKeySequence(
                QKeySequence::fromString(m_choices.value(setting), QKeySequence::PortableText));
        };
        connect(edit, &QKeySequenceEdit::editingFinished, this, take);
        connect(none, &QPushButton::clicked, this, [edit, take] {
            edit->clear();
            take();
        });
        form->addRow(QString::fromUtf8(key.title), row);
    }
    auto *note = new QLabel(QStringLiteral("Press a key with Ctrl, Alt or the like to reach the command from "
                                           "any program; Pause reading stops every source until it is "
                                           "pressed again."));
    note->setWordWrap(true);
    form->addRow(note);
    form->addRow(m_keyError);
}

// The stored keys are shown as kept, with why they do nothing here.
void ReadingPage::addKeysUnavailable(QFormLayout *form, const QString &why)
{
    form->addRow(new QLabel(QStringLiteral("<b>Keys for the whole desktop</b>")));
    for (const KeyRow &key : KeyRows) {
        const QString stored = m_choices.value(key.setting).trimmed();
        if (stored.isEmpty())
            continue;
        auto *kept = new QLabel(QStringLiteral("%1 (kept, not in force on this desktop)")
                                    .arg(QKeySequence::fromString(stored, QKeySequence::PortableText)
                                             .toString(QKeySequence::NativeText)));
        kept->setObjectName(QString::fromLatin1(key.name) + QStringLiteral("Kept"));
        form->addRow(QString::fromUtf8(key.title), kept);
    }
    form->addRow(wrappedLabel(why, "lblKeysUnavailable"));
}

void ReadingPage::addDesktopNote(QFormLayout *form, const char *name, const QString &text)
{
    form->addRow(wrappedLabel(text, name));
}

void ReadingPage::takePattern()
{
    const std::optional<QString> error = m_choices.set(keys::IgnorePattern, m_pattern->text());
    m_patternError->setText(error ? *error + QStringLiteral(" It was not saved.") : QString());
    m_patternError->setVisible(error.has_value());
}

void ReadingPage::takePrefixes()
{
    m_prefixes->setEnabled(m_prefixesOn->isChecked());
    if (m_prefixesOn->isChecked() && m_prefixes->text().trimmed().isEmpty())
        m_prefixes->setText(DefaultPrefixes);
    m_choices.set(keys::IgnorePrefixes, m_prefixesOn->isChecked() ? m_prefixes->text() : QString());
}

} // namespace vocalia

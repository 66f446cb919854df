/*
 * Builds the modal setup dialog with its General and Proxy pages and passes what the user enters
 * to m_choices. The values travel at different times: check boxes on each click, the interval when
 * its field is left, host and port on OK, and the ZIP code as the dialog ends. Closing without OK
 * therefore skips the host, the port and the new polling interval, but does not take back the
 * clicks. The pages must be built before the signals are connected and Form_Load fills the fields.
 */
#include "ui/frmsetup.h"

#include "ui/twips.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vocalia {

namespace {
QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The caller still has to put the field into a layout. The name is read as Latin-1.
QLineEdit *field(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}
} // namespace

// CustomizeWindowHint turns off the default title bar buttons, so only the title and close box
// asked for here remain.
FrmSetup::FrmSetup(Options &options, SettingsStore &store, UserPrompts &prompts,
                   std::function<void(int)> setPollInterval, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_choices(options, store, prompts), m_setPollInterval(std::move(setPollInterval))
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Vocalia! Setup"));
    setModal(true);

    m_SSTab1 = new QTabWidget(this);
    m_SSTab1->setObjectName(QStringLiteral("SSTab1"));
    m_SSTab1->addTab(buildGeneralPage(), QStringLiteral("General"));
    m_SSTab1->addTab(buildProxyPage(), QStringLiteral("Proxy"));

    m_cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &FrmSetup::cmdOK_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(m_SSTab1);
    layout->addLayout(buttons);

    // Only the number fields are filtered; the host field takes any text. The pointers are set by
    // the page builders, so this must follow them.
    for (QLineEdit *numbers : {m_txtT, m_txtZip, m_txtPort})
        numbers->installEventFilter(this);
    // editingFinished comes on Return as well as on loss of focus.
    connect(m_txtT, &QLineEdit::editingFinished, this, &FrmSetup::txtT_LostFocus);
    // clicked comes from the user only, not from setChecked, so filling the boxes in Form_Load is
    // not reported back as a choice. With toggled it would be.
    connect(m_chkAR, &QCheckBox::clicked, this, [this](bool on) { m_choices.chkAR_Click(on); });
    connect(m_chkACRO, &QCheckBox::clicked, this, [this](bool on) { m_choices.chkACRO_Click(on); });
    connect(m_chkMin, &QCheckBox::clicked, this, [this](bool on) { m_choices.chkMin_Click(on); });
    connect(m_chkTray, &QCheckBox::clicked, this, [this](bool on) { m_choices.chkTray_Click(on); });

    Form_Load();
    FixSizeAndCentre(this, 6615, 3690);
}

// The page is made without a parent because addTab hands it to the tab widget, which then owns it.
QWidget *FrmSetup::buildGeneralPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(QStringLiteral("Use this page to custom configure Vocalia!"), page));
    layout->addWidget(rule(page));

    auto *interval = new QHBoxLayout;
    m_txtT = field("txtT", page);
    m_txtT->setAlignment(Qt::AlignRight);
    // Up to 12 characters fit in, though the field is only about seven digits wide; longer input
    // scrolls.
    m_txtT->setMaxLength(12);
    m_txtT->setFixedWidth(m_txtT->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    auto *before = new QLabel(QStringLiteral("Check for speakable text every"), page);
    before->setBuddy(m_txtT);
    interval->addWidget(before);
    interval->addWidget(m_txtT);
    interval->addWidget(new QLabel(QStringLiteral("milliseconds. (1000=1 second)"), page));
    interval->addStretch();
    layout->addLayout(interval);

    m_chkAR = new QCheckBox(QStringLiteral("Announce arrival/departure in Chat Rooms"), page);
    m_chkAR->setObjectName(QStringLiteral("chkAR"));
    m_chkACRO = new QCheckBox(QStringLiteral("Enable Internet Acronyms"), page);
    m_chkACRO->setObjectName(QStringLiteral("chkACRO"));
    m_chkMin = new QCheckBox(QStringLiteral("Start program minimized"), page);
    m_chkMin->setObjectName(QStringLiteral("chkMin"));
    m_chkTray = new QCheckBox(QStringLiteral("Minimize to System Tray"), page);
    m_chkTray->setObjectName(QStringLiteral("chkTray"));
    for (QCheckBox *box : {m_chkAR, m_chkACRO, m_chkMin, m_chkTray})
        layout->addWidget(box);

    auto *zip = new QHBoxLayout;
    m_txtZip = field("txtZip", page);
    // The limit also cuts pasted text, which the key filter does not see.
    m_txtZip->setMaxLength(10);
    m_txtZip->setFixedWidth(m_txtZip->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    auto *zipLabel = new QLabel(QStringLiteral("ZIP Code"), page);
    zipLabel->setBuddy(m_txtZip);
    zip->addWidget(zipLabel);
    zip->addWidget(m_txtZip);
    zip->addStretch();
    layout->addLayout(zip);
    layout->addStretch();
    return page;
}

// This page must stay the second tab: cmdOK_Click turns to it by index 1.
QWidget *FrmSetup::buildProxyPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *intro =
        new QLabel(QStringLiteral("If your Internet connection requires a firewall/proxy, please enter "
                                  "that information here so that you may access the Internet with "
                                  "Vocalia!"),
                   page);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    layout->addWidget(rule(page));

    auto *form = new QFormLayout;
    m_txtHost = field("txtHost", page);
    m_txtPort = field("txtPort", page);
    m_txtPort->setFixedWidth(m_txtPort->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 12);
    form->addRow(QStringLiteral("Address"), m_txtHost);
    form->addRow(QStringLiteral("Port"), m_txtPort);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

// Takes all values in one reading from m_choices, then shows them. Neither setText nor setChecked
// sets off the handlers connected in the constructor.
void FrmSetup::Form_Load()
{
    const SetupChoices::Shown shown = m_choices.Form_Load();
    m_txtT->setText(shown.txtT);
    m_chkAR->setChecked(shown.chkAR);
    m_chkACRO->setChecked(shown.chkACRO);
    m_chkMin->setChecked(shown.chkMin);
    m_txtHost->setText(shown.txtHost);
    m_txtPort->setText(shown.txtPort);
    m_chkTray->setChecked(shown.chkTray);
    m_txtZip->setText(shown.txtZip);
}

// Whatever m_choices returns replaces the typed text, so the field shows the value that was taken.
void FrmSetup::txtT_LostFocus()
{
    m_txtT->setText(m_choices.txtT_LostFocus(m_txtT->text()));
}

void FrmSetup::cmdOK_Click()
{
    // Settles the interval first, in case OK is pressed while the field still has the focus and
    // its text has not been handed over.
    txtT_LostFocus();
    const auto interval = m_choices.cmdOK_Click(m_txtHost->text(), m_txtPort->text());
    // No interval means the entry was refused. The dialog stays open and the port is selected for
    // retyping; the tab is turned first so that the field is visible when it gets the focus.
    if (!interval) {
        m_SSTab1->setCurrentIndex(1);
        m_txtPort->setFocus();
        m_txtPort->selectAll();
        return;
    }
    // The callback may be empty, and calling an empty std::function throws.
    if (m_setPollInterval)
        m_setPollInterval(*interval);
    accept();
}

// OK, Escape and the close box all end here through accept or reject, so this one place covers
// them. The flag keeps a second call from storing the ZIP code again.
void FrmSetup::done(int result)
{
    // By OK or by the close box, the ZIP code is stored as the dialog goes.
    if (!m_unloaded) {
        m_unloaded = true;
        m_choices.Form_Unload(m_txtZip->text());
    }
    QDialog::done(result);
}

bool FrmSetup::eventFilter(QObject *watched, QEvent *event)
{
    // The number fields take digits and Backspace; other typed characters
    // are dropped. Keys that type nothing (arrows, Delete, Ctrl+V) pass.
    if (event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        if (!typed.isEmpty() && typed[0].isPrint() && !SetupChoices::AcceptsTypedCharacter(typed[0]))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vocalia

#include "ui/setupdialog.h"

#include "ui/readingpage.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QComboBox>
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

QLineEdit *field(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}
} // namespace

SetupDialog::SetupDialog(Options &options, SettingsStore &store, UserPrompts &prompts,
                         std::function<void(int)> setPollInterval, QWidget *parent,
                         std::function<std::optional<QString>(GlobalCommand, const QString &)> chooseKey,
                         const DesktopNotes &notes)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_choices(options, store, prompts), m_setPollInterval(std::move(setPollInterval))
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Vocalia! Setup"));
    setModal(true);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("SSTab1"));
    m_pages->addTab(buildGeneralPage(), QStringLiteral("General"));
    m_pages->addTab(buildProxyPage(), QStringLiteral("Proxy"));
    m_pages->addTab(new ReadingPage(options, store, std::move(chooseKey), m_pages, notes),
                    QStringLiteral("Reading"));

    m_okButton = new QPushButton(QStringLiteral("&OK"), this);
    m_okButton->setObjectName(QStringLiteral("cmdOK"));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &SetupDialog::acceptChoices);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    for (QLineEdit *numbers : {m_pollInterval, m_zipCode, m_proxyPort})
        numbers->installEventFilter(this);
    connect(m_pollInterval, &QLineEdit::editingFinished, this, &SetupDialog::takePollInterval);
    connect(m_announceChatArrivals, &QCheckBox::clicked, this,
            [this](bool on) { m_choices.setAnnounceChatArrivals(on); });
    connect(m_acronymsEnabled, &QCheckBox::clicked, this,
            [this](bool on) { m_choices.setAcronymsEnabled(on); });
    connect(m_startMinimized, &QCheckBox::clicked, this,
            [this](bool on) { m_choices.setStartMinimized(on); });
    connect(m_minimizeToTray, &QCheckBox::clicked, this,
            [this](bool on) { m_choices.setMinimizeToTray(on); });

    showChoices();
    fixSizeAndCentre(this, 6615, 3690);
}

QWidget *SetupDialog::buildGeneralPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(QStringLiteral("Use this page to custom configure Vocalia!"), page));
    layout->addWidget(rule(page));

    auto *interval = new QHBoxLayout;
    m_pollInterval = field("txtT", page);
    m_pollInterval->setAlignment(Qt::AlignRight);
    m_pollInterval->setMaxLength(12);
    m_pollInterval->setFixedWidth(m_pollInterval->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) +
                                  12);
    auto *before = new QLabel(QStringLiteral("Check for speakable text every"), page);
    before->setBuddy(m_pollInterval);
    interval->addWidget(before);
    interval->addWidget(m_pollInterval);
    interval->addWidget(new QLabel(QStringLiteral("milliseconds. (1000=1 second)"), page));
    interval->addStretch();
    layout->addLayout(interval);

    m_announceChatArrivals = new QCheckBox(QStringLiteral("Announce arrival/departure in Chat Rooms"), page);
    m_announceChatArrivals->setObjectName(QStringLiteral("chkAR"));
    m_acronymsEnabled = new QCheckBox(QStringLiteral("Enable Internet Acronyms"), page);
    m_acronymsEnabled->setObjectName(QStringLiteral("chkACRO"));
    m_startMinimized = new QCheckBox(QStringLiteral("Start program minimized"), page);
    m_startMinimized->setObjectName(QStringLiteral("chkMin"));
    m_minimizeToTray = new QCheckBox(QStringLiteral("Minimize to System Tray"), page);
    m_minimizeToTray->setObjectName(QStringLiteral("chkTray"));
    for (QCheckBox *box : {m_announceChatArrivals, m_acronymsEnabled, m_startMinimized, m_minimizeToTray})
        layout->addWidget(box);

    auto *zip = new QHBoxLayout;
    m_zipCode = field("txtZip", page);
    m_zipCode->setMaxLength(10);
    m_zipCode->setFixedWidth(m_zipCode->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    auto *zipLabel = new QLabel(QStringLiteral("ZIP Code"), page);
    zipLabel->setBuddy(m_zipCode);
    zip->addWidget(zipLabel);
    zip->addWidget(m_zipCode);
    zip->addStretch();
    layout->addLayout(zip);

    auto *names = new QFormLayout;
    m_myNames = field("txtMyNames", page);
    m_myNames->setToolTip(QStringLiteral("Your own names in chats, separated by commas: what you say "
                                         "is not read to you."));
    m_notifyApps = field("txtNotifyApps", page);
    m_notifyApps->setToolTip(QStringLiteral("The programs whose desktop notifications are read, "
                                            "separated by commas."));
    names->addRow(QStringLiteral("My names"), m_myNames);
    m_chatApps = field("txtChatApps", page);
    m_chatApps->setToolTip(QStringLiteral("The programs \"Any chat program\" reads, separated by commas, as "
                                          "they name themselves (add a terminal such as xfce4-terminal to "
                                          "hear a chat in it)."));
    names->addRow(QStringLiteral("Notifications read from"), m_notifyApps);
    names->addRow(QStringLiteral("Programs read"), m_chatApps);
    m_speechEngine = new QComboBox(page);
    m_speechEngine->setObjectName(QStringLiteral("cboEngine"));
    m_speechEngine->addItems(SetupChoices::speechEngineNames());
    m_speechEngine->setToolTip(QStringLiteral("The desktop speech service (speech-dispatcher) offers the "
                                              "voices of every speech synthesizer installed."));
    names->addRow(QStringLiteral("Speech engine"), m_speechEngine);
    layout->addLayout(names);
    layout->addStretch();
    return page;
}

QWidget *SetupDialog::buildProxyPage()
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
    m_proxyHost = field("txtHost", page);
    m_proxyPort = field("txtPort", page);
    m_proxyPort->setFixedWidth(m_proxyPort->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) +
                               12);
    form->addRow(QStringLiteral("Address"), m_proxyHost);
    form->addRow(QStringLiteral("Port"), m_proxyPort);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

void SetupDialog::showChoices()
{
    const SetupChoices::Shown shown = m_choices.shown();
    m_pollInterval->setText(shown.pollInterval);
    m_announceChatArrivals->setChecked(shown.announceChatArrivals);
    m_acronymsEnabled->setChecked(shown.acronymsEnabled);
    m_startMinimized->setChecked(shown.startMinimized);
    m_proxyHost->setText(shown.proxyHost);
    m_proxyPort->setText(shown.proxyPort);
    m_minimizeToTray->setChecked(shown.minimizeToTray);
    m_zipCode->setText(shown.zipCode);
    m_myNames->setText(shown.myNames);
    m_notifyApps->setText(shown.notifyApps);
    m_chatApps->setText(shown.chatApps);
    m_speechEngine->setCurrentIndex(shown.speechEngine);
}

void SetupDialog::takePollInterval()
{
    m_pollInterval->setText(m_choices.takePollInterval(m_pollInterval->text()));
}

void SetupDialog::acceptChoices()
{
    takePollInterval();
    const auto interval = m_choices.accept(m_proxyHost->text(), m_proxyPort->text());
    if (!interval) {
        m_pages->setCurrentIndex(1);
        m_proxyPort->setFocus();
        m_proxyPort->selectAll();
        return;
    }
    m_choices.takeNameLists(m_myNames->text(), m_notifyApps->text(), m_chatApps->text());
    m_choices.takeSpeechEngine(m_speechEngine->currentIndex());
    if (m_setPollInterval)
        m_setPollInterval(*interval);
    accept();
}

void SetupDialog::done(int result)
{
    // By OK or by the close box, the ZIP code is stored as the dialog goes.
    if (!m_closed) {
        m_closed = true;
        m_choices.close(m_zipCode->text());
    }
    QDialog::done(result);
}

bool SetupDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The number fields take digits and Backspace; other typed characters
    // are dropped. Keys that type nothing (arrows, Delete, Ctrl+V) pass.
    if (event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        if (!typed.isEmpty() && typed[0].isPrint() && !SetupChoices::acceptsTypedCharacter(typed[0]))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vocalia

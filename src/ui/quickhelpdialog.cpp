#include "ui/quickhelpdialog.h"

#include "base/externalopener.h"
#include "base/makersite.h"
#include "base/settingskeys.h"
#include "base/settingsstore.h"
#include "ui/artwork.h"
#include "ui/twips.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vocalia {

namespace {
QLabel *textLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}
} // namespace

QString QuickHelpDialog::acronymText()
{
    return QStringLiteral(
        "Acronyms are short terms often used in chat rooms and on the Internet.  This option "
        "will allow Vocalia! to correctly speak all incoming acronyms.  For example, if "
        "someone types LOL, then Vocalia! will say 'hahahahah laughing out loud.\" ");
}

QString QuickHelpDialog::soundsText()
{
    return QStringLiteral(
        "Don't forget to disable your Instant Messenger sounds on AOL, MSN, etc, otherwise you "
        "will hear a beep before, after or during speech.  In most cases you can enter an "
        "\"Options\" or \"Preferences\" menu and uncheck the play sound options.");
}

QuickHelpDialog::QuickHelpDialog(SettingsStore &store, ExternalOpener &opener, UserPrompts &prompts,
                                 QString makerSite, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_opener(opener), m_prompts(prompts), m_makerSite(std::move(makerSite))
{
    setObjectName(QStringLiteral("frmQuickHelp"));
    setWindowTitle(QStringLiteral("Vocalia! - Quick Help"));
    setModal(true);
    if (readSetting(store, keys::QuickHelpShown).isEmpty())
        writeSetting(store, keys::QuickHelpShown, QStringLiteral("1"));

    QLayout *top = titleRow();
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    QTabWidget *tabs = hintPages();
    QLayout *bottom = supportRow();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top);
    layout->addWidget(line);
    layout->addWidget(tabs, 1);
    layout->addLayout(bottom);

    fixSizeAndCentre(this, 6030, 5610);
}

// The banner: the program's mark and the title in the highlight colour.
QLayout *QuickHelpDialog::titleRow()
{
    auto *banner = new QLabel(this);
    banner->setPixmap(programIcon().pixmap(QSize(32, 32), devicePixelRatioF()));
    auto *title = new QLabel(QStringLiteral("Quick Help"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(13.5);
    title->setFont(titleFont);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    title->setPalette(titlePalette);
    auto *top = new QHBoxLayout;
    top->addWidget(banner);
    top->addWidget(title, 1);
    return top;
}

QTabWidget *QuickHelpDialog::hintPages()
{
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    tabs->addTab(
        page({{QStringLiteral("Choose Program"),
               QStringLiteral(
                   "You can use the toolbar menu or the FILE menu to select your IM program of choice or "
                   "use the CLIPBOARD to have Vocalia! speak all text copied (CTRL+C) to the clipboard.")},
              {QStringLiteral("Assigning Voices"),
               QStringLiteral(
                   "To assign a voice to a buddy simply select the buddy, select voice, adjust pitch or "
                   "speed and then press TEST to test the sound of the voice.  When you want to save the "
                   "voice to your buddy, press SAVE.")},
              {QStringLiteral("Using Acronyms"), acronymText()}}),
        QStringLiteral("General"));
    tabs->addTab(
        page({{QStringLiteral("Speak Document"),
               QStringLiteral(
                   "Vocalia! can speak text file documents.  To have Vocalia! speak a text file document, "
                   "select FILE, SPEAK DOCUMENT and then select the file you would like spoken.  The last "
                   "voice used will be the default voice.")},
              {QStringLiteral("Type-n-Text"),
               QStringLiteral(
                   "If you would like to use Vocalia! to speak words you type in a free-flow manner, "
                   "simply select FILE, then TYPE-N-TEXT.  All words typed will be spoken in the last "
                   "default voice used.")},
              {QStringLiteral("Translation Dictionaries"),
               QStringLiteral(
                   "If you would like Vocalia! to translate incoming text to different spoken words, you "
                   "can create a translation dictionary under the FILE MENU, and then select it on the "
                   "main menu toolbar under the TRANSLATE button.")}}),
        QStringLiteral("&Additional Features"));
    tabs->addTab(page({{QStringLiteral("Important (Regarding Sounds)"), soundsText()}}, true),
                 QStringLiteral("Disable Sounds"));
    return tabs;
}

// "Need more help?" opens the support page; OK closes.
QLayout *QuickHelpDialog::supportRow()
{
    auto *supportLink = new QLabel(this);
    supportLink->setObjectName(QStringLiteral("Label8"));
    supportLink->setTextFormat(Qt::RichText);
    supportLink->setText(
        QStringLiteral("<a href=\"support\" style=\"color:#0000ff; text-decoration:underline\">"
                       "Need more help?</a>"));
    supportLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    supportLink->setCursor(Qt::PointingHandCursor);
    connect(supportLink, &QLabel::linkActivated, this, &QuickHelpDialog::openSupportPage);

    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(supportLink);
    bottom->addStretch();
    bottom->addWidget(ok);
    return bottom;
}

QWidget *QuickHelpDialog::page(const QList<std::pair<QString, QString>> &sections, bool warning)
{
    // The texts scroll when the desktop's fonts are larger than the page.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(2);
    for (const auto &[heading, text] : sections) {
        QLabel *head = textLabel(heading, content);
        QFont bold = head->font();
        bold.setBold(true);
        head->setFont(bold);
        if (warning) {
            QPalette darkRed = head->palette();
            darkRed.setColor(QPalette::WindowText, QColor(0x8b, 0, 0));
            head->setPalette(darkRed);
        }
        layout->addWidget(head);
        layout->addWidget(textLabel(text, content));
        layout->addSpacing(6);
    }
    layout->addStretch();
    scroll->setWidget(content);
    return scroll;
}

void QuickHelpDialog::openSupportPage()
{
    openExternal(m_opener, m_prompts, makerPage(m_makerSite, QString::fromUtf16(site::Support)));
}

} // namespace vocalia

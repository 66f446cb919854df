#include "ui/entrydialog.h"

#include "base/speechcontrol.h"
#include "ui/twips.h"

#include <QEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace vocalia {

namespace {

// A loudspeaker with two sound arcs.
QIcon speakerIcon()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.moveTo(4, 12);
    body.lineTo(10, 12);
    body.lineTo(17, 5);
    body.lineTo(17, 27);
    body.lineTo(10, 20);
    body.lineTo(4, 20);
    body.closeSubpath();
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    painter.setBrush(QColor(70, 110, 170));
    painter.drawPath(body);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(40, 40, 40), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(14, 10, 10, 12), -50 * 16, 100 * 16);
    painter.drawArc(QRectF(14, 5, 16, 22), -50 * 16, 100 * 16);
    return QIcon(picture);
}

} // namespace

EntryDialog::EntryDialog(SpeechFactory speechFactory, QWidget *parent)
    : QDialog(parent), m_speechFactory(std::move(speechFactory))
{
    setObjectName(QStringLiteral("frmDict"));
    setWindowTitle(QStringLiteral("Edit / Add Entry"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    m_wordBox = new QLineEdit(this);
    m_wordBox->setObjectName(QStringLiteral("txtW"));
    m_translationBox = new QLineEdit(this);
    m_translationBox->setObjectName(QStringLiteral("txtT"));
    auto *labelW = new QLabel(QStringLiteral("&Word/Phrase"), this);
    labelW->setBuddy(m_wordBox);
    auto *labelT = new QLabel(QStringLiteral("&Translate To"), this);
    labelT->setBuddy(m_translationBox);

    m_nextButton = new QPushButton(QStringLiteral("&Next >>"), this);
    m_nextButton->setObjectName(QStringLiteral("cmdNext"));
    m_nextButton->setEnabled(false);
    m_okButton = new QPushButton(QStringLiteral("&OK"), this);
    m_okButton->setObjectName(QStringLiteral("cmdOK"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cmdCancel"));

    m_speakButton = new QToolButton(this);
    m_speakButton->setObjectName(QStringLiteral("TS"));
    m_speakButton->setIcon(speakerIcon());
    m_speakButton->setIconSize(QSize(24, 24));
    m_speakButton->setAutoRaise(true);
    m_speakButton->setToolTip(QStringLiteral("Click me to speak text with cursor"));
    m_speakButton->setAccessibleName(QStringLiteral("Speak"));
    // The speaker must not take the focus: it speaks the box that has it.
    m_speakButton->setFocusPolicy(Qt::NoFocus);

    auto *grid = new QGridLayout;
    grid->addWidget(labelW, 0, 0);
    grid->addWidget(m_wordBox, 0, 1);
    grid->addWidget(labelT, 1, 0);
    grid->addWidget(m_translationBox, 1, 1);
    grid->addWidget(m_speakButton, 0, 2, 2, 1, Qt::AlignCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_nextButton);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(twipsToSize(this, 4155, 0).width());

    for (QLineEdit *box : {m_wordBox, m_translationBox}) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, box] { m_currentBox = box; });
    }
    connect(m_okButton, &QPushButton::clicked, this, &EntryDialog::acceptEntry);
    connect(m_nextButton, &QPushButton::clicked, this, &EntryDialog::nextEntry);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_speakButton, &QToolButton::clicked, this, &EntryDialog::speakCurrentBox);
}

EntryDialog::~EntryDialog() = default;

void EntryDialog::showEvent(QShowEvent *event)
{
    m_nextButton->setEnabled(m_mode == Mode::Add);
    QDialog::showEvent(event);
}

bool EntryDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == m_wordBox || watched == m_translationBox))
        m_currentBox = static_cast<QLineEdit *>(watched);
    return QDialog::eventFilter(watched, event);
}

void EntryDialog::acceptEntry()
{
    Q_EMIT entryWritten(m_wordBox->text(), m_translationBox->text());
    accept();
}

void EntryDialog::nextEntry()
{
    if (m_mode != Mode::Add)
        return;
    Q_EMIT entryWritten(m_wordBox->text(), m_translationBox->text());
    m_wordBox->clear();
    m_translationBox->clear();
    m_wordBox->setFocus();
}

void EntryDialog::speakCurrentBox()
{
    const QString text = m_currentBox ? m_currentBox->text() : QString();
    if (text.isEmpty())
        return;
    if (!m_speech && m_speechFactory)
        m_speech = m_speechFactory();
    if (!m_speech || !m_speech->speakText(text))
        return;

    // A wait the user hears: the word is said before the dialog takes the
    // next key, so that it is not cut off. It blocks on the engine's state
    // changes; closing the dialog ends it.
    QEventLoop wait;
    QPointer<EntryDialog> self(this);
    connect(m_speech.get(), &SpeechControl::stateChanged, &wait, [&wait, this] {
        if (m_speech->speakingState() != SpeechControl::Speaking)
            wait.quit();
    });
    connect(this, &QDialog::finished, &wait, &QEventLoop::quit);
    if (m_speech->speakingState() == SpeechControl::Speaking)
        wait.exec();
    if (self && !isVisible() && m_speech)
        m_speech->stopSpeaking();
}

} // namespace vocalia

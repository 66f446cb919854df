/*
 * Lets the user type one entry after another, or change one, and puts each into the editor's
 * table. OK and Next both go through writeEntry, which stores the two boxes at Row and re-sorts
 * the table; OK then closes the dialog, while Next points Row at a blank row. Focus and text
 * changes keep m_currentBox up to date, and TS_Click speaks that box. Mode and Row must be set
 * before the dialog is shown.
 */
#include "dictionaries/frmdict.h"

#include "base/speechcontrol.h"
#include "dictionaries/frmtrans.h"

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

namespace vocalia::dictionaries {

namespace {

// A loudspeaker with two sound arcs.
QIcon SpeakerIcon()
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
    // Qt counts angles in sixteenths of a degree from three o'clock, so each arc runs from 50
    // degrees below to 50 above. Both rectangles are centred on y = 16, the middle line of the
    // body.
    painter.drawArc(QRectF(14, 10, 10, 12), -50 * 16, 100 * 16);
    painter.drawArc(QRectF(14, 5, 16, 22), -50 * 16, 100 * 16);
    return QIcon(picture);
}

} // namespace

frmDict::frmDict(frmTrans &editor, SpeechFactory speechFactory, QWidget *parent)
    : QDialog(parent), m_editor(editor), m_speechFactory(std::move(speechFactory))
{
    setObjectName(QStringLiteral("frmDict"));
    setWindowTitle(QStringLiteral("Edit / Add Entry"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    m_txtW = new QLineEdit(this);
    m_txtW->setObjectName(QStringLiteral("txtW"));
    m_txtT = new QLineEdit(this);
    m_txtT->setObjectName(QStringLiteral("txtT"));
    auto *labelW = new QLabel(QStringLiteral("&Word/Phrase"), this);
    labelW->setBuddy(m_txtW);
    auto *labelT = new QLabel(QStringLiteral("&Translate To"), this);
    labelT->setBuddy(m_txtT);

    m_cmdNext = new QPushButton(QStringLiteral("&Next >>"), this);
    m_cmdNext->setObjectName(QStringLiteral("cmdNext"));
    // Mode is not yet set while the constructor runs; showEvent decides whether Next is available.
    m_cmdNext->setEnabled(false);
    m_cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    m_ts = new QToolButton(this);
    m_ts->setObjectName(QStringLiteral("TS"));
    m_ts->setIcon(SpeakerIcon());
    m_ts->setIconSize(QSize(24, 24));
    m_ts->setAutoRaise(true);
    m_ts->setToolTip(QStringLiteral("Click me to speak text with cursor"));
    m_ts->setAccessibleName(QStringLiteral("Speak"));
    // The speaker must not take the focus: it speaks the box that has it.
    m_ts->setFocusPolicy(Qt::NoFocus);

    auto *grid = new QGridLayout;
    grid->addWidget(labelW, 0, 0);
    grid->addWidget(m_txtW, 0, 1);
    grid->addWidget(labelT, 1, 0);
    grid->addWidget(m_txtT, 1, 1);
    grid->addWidget(m_ts, 0, 2, 2, 1, Qt::AlignCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdNext);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(4155 / 15);

    for (QLineEdit *box : {m_txtW, m_txtT}) {
        box->installEventFilter(this);
        // textChanged also fires when code sets the text, so filling a box from outside makes it
        // the current one too.
        connect(box, &QLineEdit::textChanged, this, [this, box] { m_currentBox = box; });
    }
    connect(m_cmdOK, &QPushButton::clicked, this, &frmDict::cmdOK_Click);
    connect(m_cmdNext, &QPushButton::clicked, this, &frmDict::cmdNext_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmDict::cmdCancel_Click);
    connect(m_ts, &QToolButton::clicked, this, &frmDict::TS_Click);
}

// Defined here, where SpeechControl is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
frmDict::~frmDict() = default;

void frmDict::showEvent(QShowEvent *event)
{
    m_cmdNext->setEnabled(Mode == 0);
    QDialog::showEvent(event);
}

bool frmDict::eventFilter(QObject *watched, QEvent *event)
{
    // Only notes the box; the event is passed on, so the box still handles its focus as usual.
    if (event->type() == QEvent::FocusIn && (watched == m_txtW || watched == m_txtT))
        m_currentBox = static_cast<QLineEdit *>(watched);
    return QDialog::eventFilter(watched, event);
}

void frmDict::writeEntry()
{
    // Both cells are written before the sort, since sorting moves rows and Row may then stand for
    // another entry. Row counts from 1 for entries, as row 0 is the header.
    m_editor.SetTextMatrix(Row, 0, m_txtW->text());
    m_editor.SetTextMatrix(Row, 1, m_txtT->text());
    // Adds a row at each write, so that a blank one is there for the next entry.
    m_editor.SetRows(m_editor.Rows() + 1);
    // SortCols turns the last order round, so claiming that it was descending makes this sort
    // ascending every time, whatever the user chose before.
    m_editor.lSortType() = frmTrans::SortDescending;
    m_editor.SortCols(0);
}

void frmDict::cmdOK_Click()
{
    writeEntry();
    accept();
}

void frmDict::cmdNext_Click()
{
    // Guards direct calls as well; when an entry is being changed there is no next one.
    if (Mode != 0)
        return;
    writeEntry();
    // After the ascending sort the blank rows stand first.
    Row = 1;
    m_txtW->clear();
    m_txtT->clear();
    m_txtW->setFocus();
}

void frmDict::cmdCancel_Click()
{
    // Drops just what stands in the boxes; entries already written with Next stay in the table.
    reject();
}

void frmDict::TS_Click()
{
    const QString text = m_currentBox ? m_currentBox->text() : QString();
    if (text.isEmpty())
        return;
    // The speech control is made at the first use and kept for later ones. With an empty factory
    // it stays null and the click does nothing.
    if (!m_speech && m_speechFactory)
        m_speech = m_speechFactory();
    if (!m_speech || !m_speech->SpeakText(text))
        return;

    // Blocks on the engine's state changes; closing the dialog ends the wait.
    QEventLoop wait;
    // The dialog can be deleted while the loop below handles events, so its members may be touched
    // afterwards only if this pointer is still set.
    QPointer<frmDict> self(this);
    connect(m_speech.get(), &SpeechControl::stateChanged, &wait, [&wait, this] {
        if (m_speech->SpeakingState() != SpeechControl::Speaking)
            wait.quit();
    });
    connect(this, &QDialog::finished, &wait, &QEventLoop::quit);
    // Asked after connecting: if the speech has already ended, no further state change may come
    // and the loop would wait on.
    if (m_speech->SpeakingState() == SpeechControl::Speaking)
        wait.exec();
    // Hidden by now means that closing the dialog ended the wait, so the rest of the speech is cut
    // off. After speech that ended by itself the dialog is still visible.
    if (self && !isVisible() && m_speech)
        m_speech->StopSpeaking();
}

} // namespace vocalia::dictionaries

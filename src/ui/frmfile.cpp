#include "ui/frmfile.h"

#include "base/runstate.h"
#include "shell/mainlayout.h"
#include "shell/textwindowsettings.h"
#include "ui/normalgeometry.h"
#include "ui/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>

namespace vocalia {

namespace {
bool isMovingKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    // Tab moves the focus out of the box; it types nothing into it.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}
} // namespace

FrmFile::FrmFile(SettingsStore &store, RunState &state, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_store(store), m_state(state)
{
    setObjectName(QStringLiteral("frmFile"));
    setWindowTitle(QStringLiteral("Text Window"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_txtWords = new QPlainTextEdit(this);
    m_txtWords->setObjectName(QStringLiteral("txtWords"));
    m_txtWords->setReadOnly(true);
    // Read-only, yet the caret moves with the arrow and page keys.
    m_txtWords->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_txtWords->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtWords->installEventFilter(this);

    m_Frame1 = new QWidget(this);
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    m_ComboF = new QComboBox(m_Frame1);
    m_ComboF->setObjectName(QStringLiteral("ComboF"));
    m_HScroll1 = new QScrollBar(Qt::Horizontal, m_Frame1);
    m_HScroll1->setObjectName(QStringLiteral("HScroll1"));
    m_lblSize = new QLabel(QStringLiteral("Font Size"), m_Frame1);
    m_lblSize->setObjectName(QStringLiteral("lblSize"));
    auto *row = new QHBoxLayout(m_Frame1);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_ComboF, 3);
    row->addWidget(m_HScroll1, 2);
    row->addWidget(m_lblSize);

    m_normalGeometry = new NormalGeometry(this);
    Form_Load();
    connect(m_ComboF, &QComboBox::textActivated, this, &FrmFile::ComboF_Click);
    connect(m_HScroll1, &QScrollBar::valueChanged, this, &FrmFile::HScroll1_Change);
}

void FrmFile::Form_Load()
{
    m_state.TextWindowOpen = true;
    m_HScroll1->setRange(TextWindowSettings::MinimumFontSize, TextWindowSettings::MaximumFontSize);
    m_HScroll1->setPageStep(10);

    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    m_ComboF->addItems(families);

    const QScreen *screen = this->screen();
    const double t = TwipsPerPixelOf(this);
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRectF areaTwips(area.x() * t, area.y() * t, area.width() * t, area.height() * t);
    const QString fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    const TextWindowSettings s = TextWindowSettings::Load(m_store, areaTwips, families, fallback);

    m_ComboF->setCurrentIndex(m_ComboF->findText(s.font));
    ComboF_Click(s.font);
    m_HScroll1->setValue(s.fontSize);
    HScroll1_Change(s.fontSize);

    setMinimumSize(TwipsToSize(this, TextWindowSettings::MinimumWidth, TextWindowSettings::MinimumHeight));
    resize(qRound(s.placement.width() / t), qRound(s.placement.height() / t));
    m_normalGeometry->placeFrame(QPoint(qRound(s.placement.left() / t), qRound(s.placement.top() / t)));
    Form_Resize();
}

void FrmFile::SetText(const QString &text)
{
    m_txtWords->setPlainText(text);
    m_txtWords->repaint();
}

QString FrmFile::Text() const
{
    return m_txtWords->toPlainText();
}

void FrmFile::ComboF_Click(const QString &family)
{
    QFont font = m_txtWords->font();
    font.setFamily(family);
    m_txtWords->setFont(font);
    m_txtWords->update();
}

void FrmFile::HScroll1_Change(int size)
{
    QFont font = m_txtWords->font();
    font.setPointSize(size);
    m_txtWords->setFont(font);
}

void FrmFile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void FrmFile::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QMetaObject::invokeMethod(this, &FrmFile::keepFrameOnScreen, Qt::QueuedConnection);
}

void FrmFile::keepFrameOnScreen()
{
    // The frame is known only once the window is shown; a frame that sticks
    // out past the screen's edge comes back in, so that the title bar and
    // the borders stay in reach.
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    QPoint shift;
    if (frame.right() > area.right())
        shift.rx() = area.right() - frame.right();
    if (frame.bottom() > area.bottom())
        shift.ry() = area.bottom() - frame.bottom();
    if (frame.left() + shift.x() < area.left())
        shift.rx() = area.left() - frame.left();
    if (frame.top() + shift.y() < area.top())
        shift.ry() = area.top() - frame.top();
    if (!shift.isNull())
        move(frame.topLeft() + shift);
}

void FrmFile::Form_Resize()
{
    const double t = TwipsPerPixelOf(this);
    const QSize outer = frameGeometry().size();
    const auto layout = TextWindowResize(outer.width() * t, outer.height() * t);
    if (!layout)
        return;
    m_txtWords->setGeometry(TwipsToPixels(layout->txtWords, t));
    const QPoint frameTopLeft = TwipsToPixels(QRectF(layout->frameLeft, layout->frameTop, 0, 0), t).topLeft();
    const int frameHeight = m_Frame1->sizeHint().height();
    m_Frame1->setGeometry(frameTopLeft.x(), frameTopLeft.y(), std::max(0, width() - frameTopLeft.x() - 8),
                          frameHeight);
}

bool FrmFile::eventFilter(QObject *watched, QEvent *event)
{
    // The user reads and moves through the text but cannot change it.
    if (watched == m_txtWords && event->type() == QEvent::KeyPress) {
        if (!isMovingKey(static_cast<QKeyEvent *>(event)->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmFile::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    QWidget::closeEvent(event);
}

void FrmFile::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // The normal size and place are stored, also when it is maximised.
    const double t = TwipsPerPixelOf(this);
    const QRect normal = m_normalGeometry->rect();
    TextWindowSettings s;
    s.placement = QRectF(normal.x() * t, normal.y() * t, normal.width() * t, normal.height() * t);
    s.font = m_ComboF->currentText();
    s.fontSize = m_HScroll1->value();
    s.Save(m_store);
    m_state.StopRequested = true;
    m_state.TextWindowOpen = false;
}

} // namespace vocalia

#include "ui/textwindow.h"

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

TextWindow::TextWindow(SettingsStore &store, RunState &state, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_store(store), m_state(state)
{
    setObjectName(QStringLiteral("frmFile"));
    setWindowTitle(QStringLiteral("Text Window"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtWords"));
    m_text->setReadOnly(true);
    // Read-only, yet the caret moves with the arrow and page keys.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->installEventFilter(this);

    m_fontBar = new QWidget(this);
    m_fontBar->setObjectName(QStringLiteral("Frame1"));
    m_fontBox = new QComboBox(m_fontBar);
    m_fontBox->setObjectName(QStringLiteral("ComboF"));
    m_fontSizeBar = new QScrollBar(Qt::Horizontal, m_fontBar);
    m_fontSizeBar->setObjectName(QStringLiteral("HScroll1"));
    m_fontSizeLabel = new QLabel(QStringLiteral("Font Size"), m_fontBar);
    m_fontSizeLabel->setObjectName(QStringLiteral("lblSize"));
    auto *row = new QHBoxLayout(m_fontBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_fontBox, 3);
    row->addWidget(m_fontSizeBar, 2);
    row->addWidget(m_fontSizeLabel);

    m_normalGeometry = new NormalGeometry(this);
    load();
    connect(m_fontBox, &QComboBox::textActivated, this, &TextWindow::setTextFont);
    connect(m_fontSizeBar, &QScrollBar::valueChanged, this, &TextWindow::setTextFontSize);
}

void TextWindow::load()
{
    m_state.textWindowOpen = true;
    m_fontSizeBar->setRange(TextWindowSettings::MinimumFontSize, TextWindowSettings::MaximumFontSize);
    m_fontSizeBar->setPageStep(10);

    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    m_fontBox->addItems(families);

    const QScreen *screen = this->screen();
    const double t = twipsPerPixelOf(this);
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRectF areaTwips(area.x() * t, area.y() * t, area.width() * t, area.height() * t);
    const QString fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    const TextWindowSettings s = TextWindowSettings::load(m_store, areaTwips, families, fallback);

    m_fontBox->setCurrentIndex(m_fontBox->findText(s.font));
    setTextFont(s.font);
    m_fontSizeBar->setValue(s.fontSize);
    setTextFontSize(s.fontSize);

    setMinimumSize(twipsToSize(this, TextWindowSettings::MinimumWidth, TextWindowSettings::MinimumHeight));
    resize(qRound(s.placement.width() / t), qRound(s.placement.height() / t));
    m_normalGeometry->placeFrame(QPoint(qRound(s.placement.left() / t), qRound(s.placement.top() / t)));
    layOutControls();
}

void TextWindow::setText(const QString &text)
{
    m_text->setPlainText(text);
    m_text->repaint();
}

QString TextWindow::text() const
{
    return m_text->toPlainText();
}

void TextWindow::setTextFont(const QString &family)
{
    QFont font = m_text->font();
    font.setFamily(family);
    m_text->setFont(font);
    m_text->update();
}

void TextWindow::setTextFontSize(int size)
{
    QFont font = m_text->font();
    font.setPointSize(size);
    m_text->setFont(font);
}

void TextWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutControls();
}

void TextWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QMetaObject::invokeMethod(this, &TextWindow::keepFrameOnScreen, Qt::QueuedConnection);
}

void TextWindow::keepFrameOnScreen()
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

void TextWindow::layOutControls()
{
    const double t = twipsPerPixelOf(this);
    const QSize outer = frameGeometry().size();
    const auto layout = layOutTextWindow(outer.width() * t, outer.height() * t);
    if (!layout)
        return;
    m_text->setGeometry(twipsToPixels(layout->textBox, t));
    const QPoint frameTopLeft = twipsToPixels(QRectF(layout->frameLeft, layout->frameTop, 0, 0), t).topLeft();
    const int frameHeight = m_fontBar->sizeHint().height();
    m_fontBar->setGeometry(frameTopLeft.x(), frameTopLeft.y(), std::max(0, width() - frameTopLeft.x() - 8),
                           frameHeight);
}

bool TextWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The user reads and moves through the text but cannot change it.
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        if (!isMovingKey(static_cast<QKeyEvent *>(event)->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TextWindow::closeEvent(QCloseEvent *event)
{
    storeSettings();
    QWidget::closeEvent(event);
}

void TextWindow::storeSettings()
{
    if (m_settingsStored)
        return;
    m_settingsStored = true;
    // The normal size and place are stored, also when it is maximised.
    const double t = twipsPerPixelOf(this);
    const QRect normal = m_normalGeometry->rect();
    TextWindowSettings s;
    s.placement = QRectF(normal.x() * t, normal.y() * t, normal.width() * t, normal.height() * t);
    s.font = m_fontBox->currentText();
    s.fontSize = m_fontSizeBar->value();
    s.save(m_store);
    m_state.stopRequested = true;
    m_state.textWindowOpen = false;
}

} // namespace vocalia

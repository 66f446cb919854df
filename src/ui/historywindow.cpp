#include "ui/historywindow.h"

#include "shell/program.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vocalia {

namespace {
// The history index a row shows.
constexpr int IndexRole = Qt::UserRole;
} // namespace

HistoryWindow::HistoryWindow(Program &program, QWidget *parent)
    : QDialog(parent), m_program(program), m_search(new QLineEdit(this)), m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("History"));
    m_search->setObjectName(QStringLiteral("txtSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setClearButtonEnabled(true);
    m_list->setObjectName(QStringLiteral("lstHistory"));
    m_list->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Source"), QStringLiteral("Conversation"),
                             QStringLiteral("Sender"), QStringLiteral("Message")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->header()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(m_list);
    resize(720, 420);
    connect(m_search, &QLineEdit::textChanged, this, &HistoryWindow::refill);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &HistoryWindow::speakChosen);
    refill();
}

void HistoryWindow::showFor(QPointer<HistoryWindow> &window, Program &program, QWidget *parent)
{
    if (!window) {
        window = new HistoryWindow(program, parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->refill();
    window->show();
    window->raise();
    window->activateWindow();
}

void HistoryWindow::refill()
{
    const monitor::MessageHistory &history = m_program.messages().history();
    // The chosen message stays chosen; the history's indexes shift once it
    // is full, so it is known by its text as well.
    const QTreeWidgetItem *chosen = m_list->currentItem();
    const qsizetype chosenIndex = chosen ? chosen->data(0, IndexRole).value<qsizetype>() : -1;
    const QString chosenText = chosen ? chosen->text(4) : QString();
    m_list->clear();
    QList<QTreeWidgetItem *> rows;
    for (const qsizetype i : history.search(m_search->text())) {
        const monitor::HeardMessage &m = history.at(i);
        auto *row = new QTreeWidgetItem(
            {m.time.toString(QStringLiteral("HH:mm:ss")), m.source, m.conversation, m.sender, m.text});
        row->setData(0, IndexRole, QVariant::fromValue(i));
        rows.append(row);
    }
    m_list->addTopLevelItems(rows);
    if (rows.isEmpty())
        return;
    QTreeWidgetItem *current = rows.last();
    for (QTreeWidgetItem *row : std::as_const(rows)) {
        if (row->data(0, IndexRole).value<qsizetype>() == chosenIndex && row->text(4) == chosenText)
            current = row;
    }
    m_list->setCurrentItem(current);
}

void HistoryWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refill();
}

void HistoryWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter speaks the chosen message, also from the search field, instead
    // of closing the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        speakChosen();
        return;
    }
    QDialog::keyPressEvent(event);
}

void HistoryWindow::speakChosen()
{
    const QTreeWidgetItem *row = m_list->currentItem();
    if (!row)
        return;
    m_program.speakHistoryMessage(row->data(0, IndexRole).value<qsizetype>());
}

} // namespace vocalia

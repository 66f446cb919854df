#include "ui/dictionaryeditor.h"

#include "base/speechcontrol.h"
#include "base/userprompts.h"
#include "dictionaries/dictionaryfile.h"
#include "dictionaries/dictionaryfolder.h"
#include "ui/entrydialog.h"
#include "ui/twips.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace vocalia {

using dictionaries::EntryRow;

namespace {

const QString ChooseText = QStringLiteral("Choose Dictionary File");

} // namespace

DictionaryEditor::DictionaryEditor(QString folder, int32_t &sortOrder, UserPrompts &prompts,
                                   SpeechFactory speechFactory, QWidget *parent)
    : QDialog(parent), m_folder(std::move(folder)), m_sortOrder(sortOrder), m_prompts(prompts),
      m_speechFactory(std::move(speechFactory))
{
    setObjectName(QStringLiteral("frmTrans"));
    setWindowTitle(QStringLiteral("Vocalia! Translation Dictionary"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);

    m_menuBar = new QMenuBar(this);
    m_newDictionary = m_menuBar->addAction(QStringLiteral("&New Translation Dictionary"));
    m_newDictionary->setObjectName(QStringLiteral("menuNew"));
    connect(m_newDictionary, &QAction::triggered, this, &DictionaryEditor::newDictionary);

    m_dictionaryBox = new QComboBox(this);
    m_dictionaryBox->setObjectName(QStringLiteral("ComboD"));
    m_dictionaryBox->setPlaceholderText(ChooseText);
    m_dictionaryBox->installEventFilter(this);
    connect(m_dictionaryBox, &QComboBox::activated, this, &DictionaryEditor::showDictionary);

    m_entryTable = new QTableWidget(this);
    m_entryTable->setObjectName(QStringLiteral("MSHT"));
    m_entryTable->setColumnCount(2);
    m_entryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_entryTable->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_entryTable->verticalHeader()->hide();
    m_entryTable->setWordWrap(false);
    m_entryTable->horizontalHeader()->setSectionsClickable(true);
    m_entryTable->horizontalHeader()->setHighlightSections(false);
    m_entryTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_entryTable->installEventFilter(this);
    m_entryTable->viewport()->installEventFilter(this);
    connect(m_entryTable->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &DictionaryEditor::sortByColumn);
    connect(m_entryTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { editEntry(row + 1, column); });

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_dictionaryBox);
    layout->addWidget(m_entryTable, 1);

    // Opening: the header texts, then the dictionaries of the folder.
    showEmptyTable();
    m_dictionaryBox->addItems(
        dictionaries::editableDictionaryNames(dictionaries::listDictionaryFiles(m_folder)));
    m_dictionaryBox->setCurrentIndex(-1);

    resize(twipsToSize(this, 5280, 3480));
    centreOnScreen(this);
}

DictionaryEditor::~DictionaryEditor() = default;

int DictionaryEditor::rowCount() const
{
    return m_entryTable->rowCount() + 1;
}

void DictionaryEditor::setRowCount(int rows)
{
    m_entryTable->setRowCount(std::max(rows - 1, 0));
}

QString DictionaryEditor::cellText(int row, int column) const
{
    if (row == 0) {
        const QTableWidgetItem *header = m_entryTable->horizontalHeaderItem(column);
        return header ? header->text() : QString();
    }
    const QTableWidgetItem *item = m_entryTable->item(row - 1, column);
    return item ? item->text() : QString();
}

void DictionaryEditor::setCellText(int row, int column, const QString &text)
{
    if (row <= 0 || row >= rowCount() || column < 0 || column > 1)
        return;
    if (QTableWidgetItem *item = m_entryTable->item(row - 1, column))
        item->setText(text);
    else
        m_entryTable->setItem(row - 1, column, new QTableWidgetItem(text));
}

QList<EntryRow> DictionaryEditor::entryRows() const
{
    QList<EntryRow> rows;
    rows.reserve(m_entryTable->rowCount());
    for (int row = 1; row < rowCount(); ++row)
        rows.append({cellText(row, 0), cellText(row, 1)});
    return rows;
}

void DictionaryEditor::setEntryRows(const QList<EntryRow> &rows)
{
    setRowCount(static_cast<int>(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        setCellText(i + 1, 0, rows[i].word);
        setCellText(i + 1, 1, rows[i].translation);
    }
}

void DictionaryEditor::showEmptyTable()
{
    m_entryTable->clearContents();
    m_entryTable->setHorizontalHeaderLabels({QStringLiteral("Word/Phrase"), QStringLiteral("Translate to")});
    for (int column = 0; column < 2; ++column)
        m_entryTable->horizontalHeaderItem(column)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_entryTable->horizontalHeader()->setSortIndicatorShown(false);
    setRowCount(2);
}

void DictionaryEditor::sortByColumn(int column)
{
    m_sortOrder = m_sortOrder == SortAscending ? SortDescending : SortAscending;
    const bool ascending = m_sortOrder == SortAscending;
    QList<EntryRow> rows = entryRows();
    dictionaries::sortEntryRows(rows, column, ascending);
    m_entryTable->setUpdatesEnabled(false);
    setEntryRows(rows);
    m_entryTable->setUpdatesEnabled(true);

    QHeaderView *header = m_entryTable->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // Both columns of every entry row stand selected, column 0 current.
    m_entryTable->clearSelection();
    if (m_entryTable->rowCount() > 0) {
        m_entryTable->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
        m_entryTable->setRangeSelected(QTableWidgetSelectionRange(0, 0, m_entryTable->rowCount() - 1, 1),
                                       true);
    }
}

QString DictionaryEditor::shownName() const
{
    return m_dictionaryBox->currentIndex() < 0 ? QString() : m_dictionaryBox->currentText();
}

QString DictionaryEditor::filePath(const QString &name) const
{
    return dictionaries::dictionaryFilePath(m_folder, name);
}

bool DictionaryEditor::loadDictionary(const QString &name)
{
    if (name.isEmpty() || name == ChooseText)
        return false;
    const QString path = filePath(name);
    showEmptyTable();
    m_saved.clear();
    m_closeWarned = false;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    QString problem = dictionaries::dictionaryFileProblem(path);
    QList<text::DictionaryEntry> entries;
    if (problem.isEmpty()) {
        bool read = false;
        entries = dictionaries::loadDictionaryFile(path, &read);
        if (!read)
            problem = QStringLiteral("The dictionary \"%1\" cannot be read; it is left as it is.").arg(name);
    }
    if (!problem.isEmpty()) {
        // Nothing is shown, so nothing can be written over the file.
        m_dictionaryBox->setCurrentIndex(-1);
        m_prompts.showMessage(problem, UserPrompts::Icon::Critical);
        return false;
    }
    QList<EntryRow> rows;
    rows.reserve(entries.size() + 1);
    for (const text::DictionaryEntry &entry : std::as_const(entries))
        rows.append({entry.word, entry.translation});
    rows.append(EntryRow{});
    m_entryTable->setUpdatesEnabled(false);
    setEntryRows(rows);
    sortByColumn(0);
    m_entryTable->setUpdatesEnabled(true);
    m_saved = dictionaries::entriesToSave(entryRows());
    return true;
}

bool DictionaryEditor::saveDictionary(const QString &name)
{
    if (name.isEmpty() || name == ChooseText)
        return false;
    const QString path = filePath(name);
    const QList<EntryRow> entries = dictionaries::entriesToSave(entryRows());
    QList<text::DictionaryEntry> saved;
    saved.reserve(entries.size());
    for (const EntryRow &entry : entries)
        saved.append({entry.word, entry.translation});
    if (path.isEmpty() || !dictionaries::saveDictionaryFile(path, saved))
        return false;
    m_saved = entries;
    m_closeWarned = false;
    return true;
}

bool DictionaryEditor::reportSaveFailure(const QString &name, bool closing)
{
    const QString path = filePath(name);
    const QFileInfo file(path);
    const QFileInfo folder(m_folder);
    QString reason;
    if (file.exists() && !file.isWritable())
        reason = QStringLiteral("the file is read-only");
    else if (!folder.isDir())
        reason = QStringLiteral("the dictionary folder %1 no longer exists")
                     .arg(QDir::toNativeSeparators(m_folder));
    else if (!folder.isWritable())
        reason = QStringLiteral("the folder %1 cannot be written").arg(QDir::toNativeSeparators(m_folder));
    else
        reason = QStringLiteral("the file could not be written");
    QString text = QStringLiteral("The dictionary \"%1\" could not be saved: %2. The file is left as it was.")
                       .arg(name, reason);
    const bool keepOpen = closing && !m_closeWarned && dictionaries::entriesToSave(entryRows()) != m_saved;
    if (keepOpen)
        text += QStringLiteral(" The editor stays open so that your changes are not lost; close it again to "
                               "discard them.");
    else if (!closing)
        text += QStringLiteral(" Your entries are still in the table.");
    m_prompts.showMessage(text, UserPrompts::Icon::Critical);
    if (keepOpen)
        m_closeWarned = true;
    return keepOpen;
}

void DictionaryEditor::showName(const QString &name)
{
    int index = m_dictionaryBox->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
        m_dictionaryBox->addItem(name);
        index = m_dictionaryBox->count() - 1;
    }
    m_dictionaryBox->setCurrentIndex(index);
}

void DictionaryEditor::showDictionary(int index)
{
    if (index < 0)
        return;
    loadDictionary(m_dictionaryBox->itemText(index));
}

void DictionaryEditor::newDictionary()
{
    const QString name = m_prompts.askText(QStringLiteral("Please Name Your Dictionary"),
                                           QStringLiteral("Enter Name"), QString());
    if (name.isEmpty())
        return;
    if (const QString problem = dictionaries::dictionaryNameProblem(name); !problem.isEmpty()) {
        m_prompts.showMessage(problem, UserPrompts::Icon::Critical);
        return;
    }

    // An existing dictionary is shown, never emptied.
    const int listed = m_dictionaryBox->findText(name, Qt::MatchFixedString);
    if (listed >= 0 || QFileInfo::exists(filePath(name))) {
        const QString existing = listed >= 0 ? m_dictionaryBox->itemText(listed) : name;
        showName(existing);
        loadDictionary(existing);
        m_prompts.showMessage(
            QStringLiteral("The dictionary \"%1\" already exists; it is shown.").arg(existing),
            UserPrompts::Icon::Information);
        return;
    }
    for (const QString &file : dictionaries::listDictionaryFiles(m_folder)) {
        if (file.section(u'.', 0, 0).compare(name, Qt::CaseInsensitive) == 0) {
            m_prompts.showMessage(QStringLiteral("The file \"%1\" already holds a dictionary of that name. "
                                                 "Please choose another name.")
                                      .arg(file),
                                  UserPrompts::Icon::Critical);
            return;
        }
    }

    showName(name);
    showEmptyTable();
    m_saved.clear();
    m_closeWarned = false;
    if (!dictionaries::saveDictionaryFile(filePath(name), {})) {
        reportSaveFailure(name, false);
        m_dictionaryBox->removeItem(
            m_dictionaryBox->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        m_dictionaryBox->setCurrentIndex(-1);
    }
}

void DictionaryEditor::editEntry(int row, int column)
{
    const QString name = shownName();
    if (name.isEmpty()) {
        m_prompts.showMessage(QStringLiteral("Select dictionary or create new dictionary."),
                              UserPrompts::Icon::Information);
        return;
    }
    // The header row holds no entry to change.
    if (row <= 0 || row >= rowCount() || column < 0 || column > 1)
        return;

    EntryDialog dialog(m_speechFactory, this);
    m_entryRow = row;
    if (cellText(row, column).isEmpty()) {
        dialog.setMode(EntryDialog::Mode::Add);
    } else {
        dialog.setMode(EntryDialog::Mode::Change);
        dialog.wordBox()->setText(cellText(row, 0));
        dialog.translationBox()->setText(cellText(row, 1));
    }
    connect(&dialog, &EntryDialog::entryWritten, this, &DictionaryEditor::putEntry);
    // Modal, as the user sees it: the dictionary is saved once the entry
    // dialog closes.
    dialog.exec();
    if (!saveDictionary(name))
        reportSaveFailure(name, false);
}

void DictionaryEditor::putEntry(const QString &word, const QString &translation)
{
    setCellText(m_entryRow, 0, word);
    setCellText(m_entryRow, 1, translation);
    setRowCount(rowCount() + 1);
    m_sortOrder = SortDescending;
    sortByColumn(0);
    // After the ascending sort the blank rows stand first.
    m_entryRow = 1;
}

void DictionaryEditor::deleteCurrentRow()
{
    const int row = m_entryTable->currentRow();
    if (row < 0)
        return;
    // The last row is emptied instead: without a row there would be nothing
    // left to double-click for adding an entry.
    if (m_entryTable->rowCount() == 1) {
        setCellText(1, 0, QString());
        setCellText(1, 1, QString());
        return;
    }
    m_entryTable->removeRow(row);
}

void DictionaryEditor::done(int result)
{
    const QString name = shownName();
    if (!name.isEmpty() && !saveDictionary(name) && reportSaveFailure(name, true))
        return;
    QDialog::done(result);
}

bool DictionaryEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dictionaryBox && event->type() == QEvent::KeyPress) {
        // A name can only be picked, not typed.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    }
    if (watched == m_entryTable && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        deleteCurrentRow();
        return true;
    }
    if (watched == m_entryTable->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QDialog::eventFilter(watched, event);
}

void DictionaryEditor::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

void DictionaryEditor::fitColumns()
{
    if (isMinimized())
        return;
    const int width = m_entryTable->viewport()->width();
    const int first = static_cast<int>(std::nearbyint(width / 2.0)); // halves go to the even neighbour
    m_entryTable->setColumnWidth(0, first);
    m_entryTable->setColumnWidth(1, width - first);
}

} // namespace vocalia

#pragma once

#include "dictionaries/dictionarytable.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QMenuBar;
class QTableWidget;

namespace vocalia {

class SpeechControl;
class UserPrompts;

// The dictionary editor "Vocalia! Translation Dictionary": pick or create a
// dictionary, see its entries in a two-column table, sort them, delete rows
// and open the entry dialog to add or change one. The table is the working
// copy; the file is written after each use of the entry dialog and on close.
//
// Rows are counted as the grid counts them: row 0 is the header row
// ("Word/Phrase", "Translate to"), entries stand in rows 1 and on.
class DictionaryEditor : public QDialog
{
    Q_OBJECT
public:
    // Makes the entry dialog's own speech control for its spoken preview.
    using SpeechFactory = std::function<std::unique_ptr<SpeechControl>()>;

    static constexpr int SortAscending = 7;
    static constexpr int SortDescending = 8;

    // folder: the dictionary folder. sortOrder: the last sort order, kept by
    // the caller for the whole run (0 before the first sort). speechFactory:
    // makes the speech of the spoken preview; empty for none.
    DictionaryEditor(QString folder, int32_t &sortOrder, UserPrompts &prompts,
                     SpeechFactory speechFactory = {}, QWidget *parent = nullptr);
    ~DictionaryEditor() override;

    int rowCount() const;
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString &text);
    // The row the entry dialog's next entry goes to.
    int entryRow() const { return m_entryRow; }

    // Sorts the entry rows by the column, the other way round than last time.
    void sortByColumn(int column);
    // Shows the dictionary; nothing happens for no name.
    bool loadDictionary(const QString &name);
    // Writes the table to the dictionary; answers whether the file now holds
    // the table. Nothing happens for no name.
    bool saveDictionary(const QString &name);

    // The dictionary shown; empty while "Choose Dictionary File" stands.
    QString shownName() const;

    // The user's actions: picking a dictionary in the list, making a new
    // one, double-clicking a cell and pressing Delete in the table.
    void showDictionary(int index);
    void newDictionary();
    void editEntry(int row, int column);
    void deleteCurrentRow();

    QComboBox *dictionaryBox() const { return m_dictionaryBox; }
    QTableWidget *entryTable() const { return m_entryTable; }
    QAction *newDictionaryAction() const { return m_newDictionary; }
    QList<dictionaries::EntryRow> entryRows() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setRowCount(int rows);
    // Puts the entry dialog's entry into the entry row and sorts the table.
    void putEntry(const QString &word, const QString &translation);
    void showEmptyTable();
    void fitColumns();
    void setEntryRows(const QList<dictionaries::EntryRow> &rows);
    QString filePath(const QString &name) const;
    // Shows the dictionary name (adding it to the list when missing).
    void showName(const QString &name);
    bool reportSaveFailure(const QString &name, bool closing);

    QString m_folder;
    int32_t &m_sortOrder;
    UserPrompts &m_prompts;
    SpeechFactory m_speechFactory;
    QMenuBar *m_menuBar;
    QAction *m_newDictionary;
    QComboBox *m_dictionaryBox;
    QTableWidget *m_entryTable;
    // What the file held at the last load or save, to tell whether closing
    // after a failed save would lose anything.
    QList<dictionaries::EntryRow> m_saved;
    bool m_closeWarned = false;
    int m_entryRow = 0;
};

} // namespace vocalia

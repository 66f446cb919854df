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
} // namespace vocalia

namespace vocalia::text {
class DictionaryStore;
}

namespace vocalia::dictionaries {

class DictionarySelection;

// The dictionary editor "Vocalia! Translation Dictionary": pick or create a
// dictionary, see its entries in a two-column table, sort them, delete rows
// and open the entry dialog to add or change one. The table is the working
// copy; the file is written after each use of the entry dialog and on close.
//
// Rows are counted as the grid counts them: row 0 is the header row
// ("Word/Phrase", "Translate to"), entries stand in rows 1 and on.
class frmTrans : public QDialog
{
    Q_OBJECT
public:
    // Makes the entry dialog's own speech control for its spoken preview.
    using SpeechFactory = std::function<std::unique_ptr<SpeechControl>()>;

    static constexpr int SortAscending = 7;
    static constexpr int SortDescending = 8;

    // folder: the dictionary folder. lSortType: the last sort order, kept by
    // the caller for the whole run (0 before the first sort). speechFactory:
    // makes the speech of the spoken preview; empty for none.
    frmTrans(QString folder, int32_t &lSortType, UserPrompts &prompts, SpeechFactory speechFactory = {},
             QWidget *parent = nullptr);
    ~frmTrans() override;

    // "&Edit Translations": the editor, modal; once it has closed the
    // acronym list and the "Translate" menu are loaded again, so the edits
    // are heard at once.
    static void menuTranslate_Click(QWidget *parent, DictionarySelection &selection,
                                    text::DictionaryStore &lstAcro, int32_t &lSortType, UserPrompts &prompts,
                                    SpeechFactory speechFactory = {});

    // The grid as the entry dialog works on it.
    int Rows() const;
    void SetRows(int rows);
    QString TextMatrix(int row, int column) const;
    void SetTextMatrix(int row, int column, const QString &text);
    int32_t &lSortType() { return m_lSortType; }

    // Sorts the entry rows by the column, the other way round than last time.
    void SortCols(int column);
    // load: shows the dictionary; otherwise writes the table to it. Nothing
    // happens while no dictionary is shown. A save answers whether the file
    // now holds the table.
    bool LoadOrSaveDictionary(bool load, const QString &name);

    // The dictionary shown; empty while "Choose Dictionary File" stands.
    QString ShownName() const;

    // The user's actions.
    void ComboD_Click(int index);
    void menuNew_Click();
    void MSHT_HeaderClick(int column);
    void MSHT_DblClick(int row, int column);
    void MSHT_DeleteKey();

    QComboBox *ComboD() const { return m_combo; }
    QTableWidget *MSHT() const { return m_table; }
    QAction *menuNew() const { return m_menuNew; }
    QList<EntryRow> EntryRows() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showEmptyTable();
    void fitColumns();
    void setEntryRows(const QList<EntryRow> &rows);
    QString filePath(const QString &name) const;
    // Shows the dictionary name (adding it to the list when missing).
    void showName(const QString &name);
    bool reportSaveFailure(const QString &name, bool closing);

    QString m_folder;
    int32_t &m_lSortType;
    UserPrompts &m_prompts;
    SpeechFactory m_speechFactory;
    QMenuBar *m_menuBar;
    QAction *m_menuNew;
    QComboBox *m_combo;
    QTableWidget *m_table;
    // What the file held at the last load or save, to tell whether closing
    // after a failed save would lose anything.
    QList<EntryRow> m_saved;
    bool m_closeWarned = false;
};

} // namespace vocalia::dictionaries

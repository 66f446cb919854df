// The dictionary editor: making a dictionary and editing, sorting and
// deleting its entries, the names it refuses and where a double-click opens
// the entry dialog.
#include "dictionaryeditorrig.h"

#include <QHeaderView>
#include <QToolButton>

using namespace vocalia;
using namespace vocalia::test;

namespace {

// The steps of one dictionary's life in the editor, each going on from
// where the one before left it.

void showsHeadings(DictionaryEditor &form)
{
    QCOMPARE(form.windowTitle(), QStringLiteral("Vocalia! Translation Dictionary"));
    QCOMPARE(form.dictionaryBox()->placeholderText(), QStringLiteral("Choose Dictionary File"));
    QCOMPARE(form.cellText(0, 0), QStringLiteral("Word/Phrase"));
    QCOMPARE(form.cellText(0, 1), QStringLiteral("Translate to"));
}

// New dictionary: an empty file at once, one blank row.
void makesNewDictionary(Editor &e, DictionaryEditor &form)
{
    e.prompts.inputs = {QStringLiteral("Slang")};
    form.newDictionaryAction()->trigger();
    QCOMPARE(e.prompts.prompts, QStringList{QStringLiteral("Please Name Your Dictionary")});
    QCOMPARE(form.shownName(), QStringLiteral("Slang"));
    QCOMPARE(e.file(QStringLiteral("Slang")), QByteArray());
    QCOMPARE(e.table(), QStringList{QStringLiteral("|")});
}

// Three entries with Next, then Cancel.
void addsThreeEntries(Editor &e, DictionaryEditor &form)
{
    e.doubleClick(1, 0, [&e](EntryDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit / Add Entry"));
        QCOMPARE(dialog->mode(), EntryDialog::Mode::Add);
        QVERIFY(dialog->nextButton()->isEnabled());
        QCOMPARE(dialog->speakButton()->toolTip(), QStringLiteral("Click me to speak text with cursor"));
        typeEntry(dialog, QStringLiteral("lol"), QStringLiteral("laughing out loud"), dialog->nextButton());
        typeEntry(dialog, QStringLiteral("brb"), QStringLiteral("be right back"), dialog->nextButton());
        dialog->wordBox()->setText(QStringLiteral("LOL"));
        dialog->translationBox()->setText(QStringLiteral("LAUGHING"));
        e.screenshot(dialog, QStringLiteral("frmdict-add"));
        QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
        QVERIFY(dialog->wordBox()->text().isEmpty());
        QCOMPARE(e.form->entryRow(), 1);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    QCOMPARE(e.table(), (QStringList{"|", "LOL|LAUGHING", "brb|be right back", "lol|laughing out loud"}));
    QCOMPARE(e.file(QStringLiteral("Slang")),
             QByteArray("LOL\tLAUGHING\nbrb\tbe right back\nlol\tlaughing out loud\n"));
    QCOMPARE(e.sortOrder, DictionaryEditor::SortAscending);
    e.screenshot(&form, QStringLiteral("frmtrans-entries"));
}

// Change one and OK: one more blank row than before.
void changesOne(Editor &e, DictionaryEditor &form)
{
    const int rowsBefore = form.rowCount();
    e.doubleClick(3, 1, [](EntryDialog *dialog) {
        QCOMPARE(dialog->mode(), EntryDialog::Mode::Change);
        QVERIFY(!dialog->nextButton()->isEnabled());
        QCOMPARE(dialog->wordBox()->text(), QStringLiteral("brb"));
        QCOMPARE(dialog->translationBox()->text(), QStringLiteral("be right back"));
        dialog->translationBox()->setText(QStringLiteral("be right back soon"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    QCOMPARE(form.rowCount(), rowsBefore + 1);
    QCOMPARE(e.table(),
             (QStringList{"|", "|", "LOL|LAUGHING", "brb|be right back soon", "lol|laughing out loud"}));
    QCOMPARE(e.file(QStringLiteral("Slang")),
             QByteArray("LOL\tLAUGHING\nbrb\tbe right back soon\nlol\tlaughing out loud\n"));
}

// Header clicks sort, each the other way round.
void sortsByHeaderClicks(Editor &e, DictionaryEditor &form)
{
    QHeaderView *header = form.entryTable()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    QCOMPARE(e.sortOrder, DictionaryEditor::SortDescending);
    QCOMPARE(e.table(),
             (QStringList{"lol|laughing out loud", "brb|be right back soon", "LOL|LAUGHING", "|", "|"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QCOMPARE(e.sortOrder, DictionaryEditor::SortAscending);
    QCOMPARE(e.table(),
             (QStringList{"|", "|", "LOL|LAUGHING", "brb|be right back soon", "lol|laughing out loud"}));
}

// Delete removes the current row at once; the file follows at the next save.
void deletesAndCloses(Editor &e, DictionaryEditor &form)
{
    form.entryTable()->setCurrentCell(2, 0); // "LOL", grid row 3
    QTest::keyClick(form.entryTable(), Qt::Key_Delete);
    QCOMPARE(e.table(), (QStringList{"|", "|", "brb|be right back soon", "lol|laughing out loud"}));
    QCOMPARE(e.file(QStringLiteral("Slang")),
             QByteArray("LOL\tLAUGHING\nbrb\tbe right back soon\nlol\tlaughing out loud\n"));
    form.close();
    QVERIFY(!form.isVisible());
    QCOMPARE(e.file(QStringLiteral("Slang")),
             QByteArray("brb\tbe right back soon\nlol\tlaughing out loud\n"));
}

// Reopen: listed, and loading sorts once more (descending this time).
void reopens(Editor &e)
{
    DictionaryEditor &again = e.open();
    QCOMPARE(again.dictionaryBox()->count(), 1);
    QVERIFY(again.shownName().isEmpty());
    e.pick(QStringLiteral("Slang"));
    QCOMPARE(e.sortOrder, DictionaryEditor::SortDescending);
    QCOMPARE(e.table(), (QStringList{"lol|laughing out loud", "brb|be right back soon", "|"}));
    again.close();
    QCOMPARE(e.file(QStringLiteral("Slang")),
             QByteArray("lol\tlaughing out loud\nbrb\tbe right back soon\n"));
}

} // namespace

class TestDictionaryEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addChangeSortDeleteReopen();
    void refusedNames_data();
    void refusedNames();
    void existingNameIsShownNotEmptied();
    void doubleClickWithoutDictionary();
    void headerDoubleClickOpensNothing();
    void clearedTranslationAndDuplicates();
    void secondLoadSortsDescending();
};

void TestDictionaryEditor::addChangeSortDeleteReopen()
{
    Editor e;
    DictionaryEditor &form = e.open();
    // After a failed step the ones behind it would only fail in its wake.
    const std::function<void()> steps[] = {[&] { showsHeadings(form); },
                                           [&] { makesNewDictionary(e, form); },
                                           [&] { addsThreeEntries(e, form); },
                                           [&] { changesOne(e, form); },
                                           [&] { sortsByHeaderClicks(e, form); },
                                           [&] { deletesAndCloses(e, form); },
                                           [&] { reopens(e); }};
    for (const std::function<void()> &step : steps) {
        step();
        if (QTest::currentTestFailed())
            return;
    }
}

void TestDictionaryEditor::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("leads out of the folder") << QStringLiteral("../outside");
    QTest::newRow("dot dot") << QStringLiteral("..");
    QTest::newRow("control character") << QStringLiteral("a\tb");
    QTest::newRow("acronym dictionary") << QStringLiteral("internet chat acronyms");
    QTest::newRow("None") << QStringLiteral("None");
}

void TestDictionaryEditor::refusedNames()
{
    QFETCH(QString, name);
    Editor e;
    DictionaryEditor &form = e.open();
    e.prompts.inputs = {name};
    form.newDictionary();
    QCOMPARE(e.prompts.messages.size(), 1);
    QCOMPARE(e.prompts.messages[0].icon, UserPrompts::Icon::Critical);
    QCOMPARE(form.dictionaryBox()->count(), 0);
    QVERIFY(form.shownName().isEmpty());
    QVERIFY(e.folderFiles().isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(e.folder.path()).filePath(QStringLiteral("../outside.imt"))));
}

void TestDictionaryEditor::existingNameIsShownNotEmptied()
{
    Editor e;
    e.write(QStringLiteral("Slang"), "brb\tbe right back\n");
    DictionaryEditor &form = e.open();
    e.prompts.inputs = {QStringLiteral("slang")};
    form.newDictionary();
    QCOMPARE(form.shownName(), QStringLiteral("Slang"));
    QCOMPARE(form.dictionaryBox()->count(), 1);
    QCOMPARE(e.table(), (QStringList{"|", "brb|be right back"}));
    QCOMPARE(e.file(QStringLiteral("Slang")), QByteArray("brb\tbe right back\n"));
    QCOMPARE(e.prompts.messages.last().icon, UserPrompts::Icon::Information);

    // A file made after the editor opened is found too.
    e.write(QStringLiteral("Later"), "afk\taway\n");
    e.prompts.inputs = {QStringLiteral("Later")};
    form.newDictionary();
    QCOMPARE(form.shownName(), QStringLiteral("Later"));
    QCOMPARE(e.file(QStringLiteral("Later")), QByteArray("afk\taway\n"));
    QCOMPARE(form.dictionaryBox()->count(), 2);
}

void TestDictionaryEditor::doubleClickWithoutDictionary()
{
    Editor e;
    DictionaryEditor &form = e.open();
    NoDialogWatch watch;
    form.editEntry(1, 0);
    QCoreApplication::processEvents();
    QVERIFY(!watch.opened);
    QCOMPARE(e.prompts.texts(), QStringList{QStringLiteral("Select dictionary or create new dictionary.")});
    QCOMPARE(e.prompts.messages[0].icon, UserPrompts::Icon::Information);
}

void TestDictionaryEditor::headerDoubleClickOpensNothing()
{
    Editor e;
    e.write(QStringLiteral("Slang"), "brb\tbe right back\n");
    DictionaryEditor &form = e.open();
    e.pick(QStringLiteral("Slang"));
    NoDialogWatch watch;
    form.editEntry(0, 0);
    QHeaderView *header = form.entryTable()->horizontalHeader();
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(5, header->height() / 2));
    QCoreApplication::processEvents();
    QVERIFY(!watch.opened);
    QVERIFY(e.prompts.messages.isEmpty());
}

void TestDictionaryEditor::clearedTranslationAndDuplicates()
{
    Editor e;
    e.write(QStringLiteral("Slang"), "afk\taway\nbrb\tbe right back\n");
    e.open();
    e.pick(QStringLiteral("Slang"));
    QCOMPARE(e.table(), (QStringList{"|", "afk|away", "brb|be right back"}));
    // Clearing the translation of an entry deletes it at the save.
    e.doubleClick(2, 0, [](EntryDialog *dialog) {
        dialog->translationBox()->clear();
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    QCOMPARE(e.file(QStringLiteral("Slang")), QByteArray("brb\tbe right back\n"));
    // The same Word/Phrase twice: only the upper row is written.
    e.doubleClick(1, 0, [](EntryDialog *dialog) {
        typeEntry(dialog, QStringLiteral("brb"), QStringLiteral("bathroom break"), dialog->okButton());
    });
    QCOMPARE(e.table(), (QStringList{"|", "|", "afk|", "brb|bathroom break", "brb|be right back"}));
    QCOMPARE(e.file(QStringLiteral("Slang")), QByteArray("brb\tbathroom break\n"));
}

void TestDictionaryEditor::secondLoadSortsDescending()
{
    Editor e;
    e.write(QStringLiteral("Slang"), "b\t2\na\t1\n");
    DictionaryEditor &form = e.open();
    e.pick(QStringLiteral("Slang"));
    QCOMPARE(e.table(), (QStringList{"|", "a|1", "b|2"}));
    e.pick(QStringLiteral("Slang"));
    QCOMPARE(e.table(), (QStringList{"b|2", "a|1", "|"}));
    QVERIFY(form.isVisible());
}

QTEST_MAIN(TestDictionaryEditor)
#include "tst_dictionaryeditor.moc"

#include "platform/engines/espeakspeech.h"
#include "support/memorysink.h"
#include "support/programrig.h"
#include "support/recordingspeech.h"
#include "support/scriptedprompts.h"
#include "ui/dictionaryeditor.h"
#include "ui/entrydialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace vocalia;

namespace {

// Runs action on the next modal dialog of type T as soon as it is up.
// Gives up after a while, so that a dialog that never comes cannot leave an
// action behind for a later test.
template <typename T>
void whenModal(std::function<void(T *)> action, int *seen = nullptr, int triesLeft = 500)
{
    QTimer::singleShot(triesLeft == 500 ? 0 : 5, [action, seen, triesLeft] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            if (seen)
                ++*seen;
            action(dialog);
        } else if (triesLeft > 0) {
            whenModal<T>(action, seen, triesLeft - 1);
        }
    });
}

// Fails the test and closes the dialog if any modal dialog comes up while
// this watch lives.
struct NoDialogWatch
{
    QTimer timer;
    bool opened = false;
    NoDialogWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = true;
                modal->close();
            }
        });
        timer.start(0);
    }
};

void typeEntry(EntryDialog *dialog, const QString &word, const QString &translation, QPushButton *button)
{
    dialog->wordBox()->setText(word);
    dialog->translationBox()->setText(translation);
    QTest::mouseClick(button, Qt::LeftButton);
}

struct Editor
{
    QTemporaryDir folder;
    test::ScriptedPrompts prompts;
    int32_t sortOrder = 0;
    std::unique_ptr<DictionaryEditor> form;

    DictionaryEditor &open()
    {
        form = std::make_unique<DictionaryEditor>(folder.path(), sortOrder, prompts,
                                                  [] { return std::make_unique<test::RecordingSpeech>(); });
        form->show();
        return *form;
    }
    QString path(const QString &name) const { return folder.filePath(name + QStringLiteral(".imt")); }
    QByteArray file(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void write(const QString &name, const QByteArray &content) const
    {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(name));
    }
    QStringList table() const
    {
        QStringList rows;
        for (int row = 1; row < form->rowCount(); ++row)
            rows << form->cellText(row, 0) + u'|' + form->cellText(row, 1);
        return rows;
    }
    void pick(const QString &name) const
    {
        const int index = form->dictionaryBox()->findText(name);
        form->dictionaryBox()->setCurrentIndex(index);
        Q_EMIT form->dictionaryBox()->activated(index);
    }
    // Double-clicks the cell, runs action on the entry dialog that opens.
    void doubleClick(int row, int column, std::function<void(EntryDialog *)> action) const
    {
        whenModal<EntryDialog>(std::move(action));
        QTableWidget *table = form->entryTable();
        const QRect cell = table->visualRect(table->model()->index(row - 1, column));
        if (!cell.isValid())
            qFatal("row %d is not on screen", row);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QStringList folderFiles() const { return QDir(folder.path()).entryList(QDir::Files); }
    void screenshot(QWidget *widget, const QString &name) const
    {
        const QString dir = qEnvironmentVariable("VOCALIA_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
};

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
    void readOnlyDictionary();
    void corruptDictionary_data();
    void corruptDictionary();
    void deletedWhileOpen();
    void closingWithoutDictionaryWritesNothing();
    void unwritableFolder();
    void editTranslationsReloadsDictionaries();
    void speakerSpeaksTheBoxUnchanged();
    void speakerWaitsForTheRealEngine();
};

void TestDictionaryEditor::addChangeSortDeleteReopen()
{
    Editor e;
    DictionaryEditor &form = e.open();
    QCOMPARE(form.windowTitle(), QStringLiteral("Vocalia! Translation Dictionary"));
    QCOMPARE(form.dictionaryBox()->placeholderText(), QStringLiteral("Choose Dictionary File"));
    QCOMPARE(form.cellText(0, 0), QStringLiteral("Word/Phrase"));
    QCOMPARE(form.cellText(0, 1), QStringLiteral("Translate to"));

    // New dictionary: an empty file at once, one blank row.
    e.prompts.inputs = {QStringLiteral("Slang")};
    form.newDictionaryAction()->trigger();
    QCOMPARE(e.prompts.prompts, QStringList{QStringLiteral("Please Name Your Dictionary")});
    QCOMPARE(form.shownName(), QStringLiteral("Slang"));
    QCOMPARE(e.file(QStringLiteral("Slang")), QByteArray());
    QCOMPARE(e.table(), QStringList{QStringLiteral("|")});

    // Three entries with Next, then Cancel.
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

    // Change one and OK: one more blank row than before.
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

    // Header clicks sort, each the other way round.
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

    // Delete removes the current row at once; the file follows at the next save.
    form.entryTable()->setCurrentCell(2, 0); // "LOL", grid row 3
    QTest::keyClick(form.entryTable(), Qt::Key_Delete);
    QCOMPARE(e.table(), (QStringList{"|", "|", "brb|be right back soon", "lol|laughing out loud"}));
    QCOMPARE(e.file(QStringLiteral("Slang")),
             QByteArray("LOL\tLAUGHING\nbrb\tbe right back soon\nlol\tlaughing out loud\n"));
    form.close();
    QVERIFY(!form.isVisible());
    QCOMPARE(e.file(QStringLiteral("Slang")),
             QByteArray("brb\tbe right back soon\nlol\tlaughing out loud\n"));

    // Reopen: listed, and loading sorts once more (descending this time).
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

void TestDictionaryEditor::readOnlyDictionary()
{
    Editor e;
    e.write(QStringLiteral("Slang"), "brb\tbe right back\n");
    QFile::setPermissions(e.path(QStringLiteral("Slang")), QFile::ReadOwner | QFile::ReadGroup);
    if (QFileInfo(e.path(QStringLiteral("Slang"))).isWritable())
        QSKIP("the file stays writable for this user");
    DictionaryEditor &form = e.open();
    e.pick(QStringLiteral("Slang"));
    e.doubleClick(1, 0, [](EntryDialog *dialog) {
        typeEntry(dialog, QStringLiteral("afk"), QStringLiteral("away"), dialog->okButton());
    });
    QCOMPARE(e.prompts.messages.size(), 1);
    QVERIFY(e.prompts.messages[0].text.contains(QStringLiteral("read-only")));
    QCOMPARE(e.file(QStringLiteral("Slang")), QByteArray("brb\tbe right back\n"));
    QVERIFY(e.table().contains(QStringLiteral("afk|away")));

    // The first close keeps the editor open so the new entry is not lost.
    form.close();
    QVERIFY(form.isVisible());
    QCOMPARE(e.prompts.messages.size(), 2);
    form.close();
    QVERIFY(!form.isVisible());
    QCOMPARE(e.file(QStringLiteral("Slang")), QByteArray("brb\tbe right back\n"));
}

void TestDictionaryEditor::corruptDictionary_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not UTF-8") << QByteArray("gr\xfc\xdf\tgreetings\n");
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
}

void TestDictionaryEditor::corruptDictionary()
{
    QFETCH(QByteArray, content);
    Editor e;
    e.write(QStringLiteral("Slang"), content);
    DictionaryEditor &form = e.open();
    e.pick(QStringLiteral("Slang"));
    QCOMPARE(e.prompts.messages.size(), 1);
    QVERIFY(e.prompts.messages[0].text.contains(QStringLiteral("damaged")));
    QVERIFY(form.shownName().isEmpty());
    QCOMPARE(e.table(), QStringList{QStringLiteral("|")});
    form.close();
    QCOMPARE(e.file(QStringLiteral("Slang")), content);
}

void TestDictionaryEditor::deletedWhileOpen()
{
    Editor e;
    e.write(QStringLiteral("Slang"), "brb\tbe right back\n");
    e.open();
    e.pick(QStringLiteral("Slang"));
    QVERIFY(QFile::remove(e.path(QStringLiteral("Slang"))));
    e.doubleClick(1, 0, [](EntryDialog *dialog) {
        typeEntry(dialog, QStringLiteral("afk"), QStringLiteral("away"), dialog->okButton());
    });
    QCOMPARE(e.file(QStringLiteral("Slang")), QByteArray("afk\taway\nbrb\tbe right back\n"));
    QVERIFY(e.prompts.messages.isEmpty());
}

void TestDictionaryEditor::closingWithoutDictionaryWritesNothing()
{
    Editor e;
    DictionaryEditor &form = e.open();
    form.close();
    QVERIFY(!form.isVisible());
    QVERIFY(e.folderFiles().isEmpty());
}

void TestDictionaryEditor::unwritableFolder()
{
    Editor e;
    QFile::setPermissions(e.folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(e.folder.path()).isWritable())
        QSKIP("the folder stays writable for this user");
    DictionaryEditor &form = e.open();
    e.prompts.inputs = {QStringLiteral("Slang")};
    form.newDictionary();
    QFile::setPermissions(e.folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(e.prompts.messages.size(), 1);
    QVERIFY(e.prompts.messages[0].text.contains(QStringLiteral("cannot be written")));
    QCOMPARE(form.dictionaryBox()->count(), 0);
    QVERIFY(form.shownName().isEmpty());
}

// "Edit Translations" as the main window runs it: the program hands the
// editor its dictionary folder and loads the dictionaries again afterwards.
void TestDictionaryEditor::editTranslationsReloadsDictionaries()
{
    Editor e;
    test::ProgramRig rig;
    Program &program = *rig.program;
    const QDir folder(rig.dictionaries.path());
    QFile slang(folder.filePath(QStringLiteral("Slang.imt")));
    QVERIFY(slang.open(QIODevice::WriteOnly) && slang.write("brb\tbe right back\n") > 0);
    slang.close();
    QVERIFY(QFile::copy(QStringLiteral(VOCALIA_ACRONYM_FILE),
                        folder.filePath(QStringLiteral("INTERNET CHAT ACRONYMS.IMT"))));
    rig.store.values.insert(QStringLiteral("Dictionary"), QStringLiteral("Slang"));
    program.dictionarySelection().buildDictionaryMenu();
    QCOMPARE(program.translations.count(), 1);
    QCOMPARE(program.acronyms.count(), 0); // not loaded yet, as after a failed engine set-up

    int seen = 0;
    whenModal<DictionaryEditor>(
        [&e](DictionaryEditor *editor) {
            const int index = editor->dictionaryBox()->findText(QStringLiteral("Slang"));
            editor->dictionaryBox()->setCurrentIndex(index);
            Q_EMIT editor->dictionaryBox()->activated(index);
            editor->setCellText(1, 0, QStringLiteral("afk"));
            editor->setCellText(1, 1, QStringLiteral("away"));
            e.prompts.inputs = {QStringLiteral("Fresh")};
            editor->newDictionary();
            // Shown "Fresh" is written on close; Slang keeps its edit only
            // if saved before switching, as the table is a working copy.
            editor->close();
        },
        &seen);
    program.editTranslations([&e](const QString &dictionaryFolder) {
        DictionaryEditor editor(dictionaryFolder, e.sortOrder, e.prompts,
                                [] { return std::make_unique<test::RecordingSpeech>(); });
        editor.exec();
    });

    QCOMPARE(seen, 1);
    QVERIFY(program.acronyms.count() > 0);
    QStringList entries;
    for (int i = 0; i < program.translateMenu().entryCount(); ++i)
        entries << program.translateMenu().entryText(i);
    QCOMPARE(entries, (QStringList{"None", "Fresh", "* Slang"}));
    QCOMPARE(program.translations.count(), 1);
}

void TestDictionaryEditor::speakerSpeaksTheBoxUnchanged()
{
    Editor e;
    DictionaryEditor &form = e.open();
    std::vector<test::RecordingSpeech *> made;
    EntryDialog dialog(
        [&made] {
            auto speech = std::make_unique<test::RecordingSpeech>();
            speech->readsUntilDone = 1;
            made.push_back(speech.get());
            return speech;
        },
        &form);
    // Before either box had the focus: nothing is spoken.
    dialog.speakCurrentBox();
    QVERIFY(dialog.currentBox() == nullptr);
    QVERIFY(made.empty() || made.front()->spoken.isEmpty());

    dialog.translationBox()->setText(QStringLiteral("lol :-) <b>"));
    QCOMPARE(dialog.currentBox(), dialog.translationBox());
    QTest::mouseClick(dialog.speakButton(), Qt::LeftButton);
    QCOMPARE(made.size(), size_t(1));
    QCOMPARE(made.front()->spoken, QStringList{QStringLiteral("lol :-) <b>")});
}

void TestDictionaryEditor::speakerWaitsForTheRealEngine()
{
    Editor e;
    DictionaryEditor &form = e.open();
    auto sink = std::make_shared<MemorySink>();
    SpeechControl *engine = nullptr;
    EntryDialog dialog(
        [&sink, &engine] {
            auto speech = std::make_unique<EspeakSpeech>(sink);
            engine = speech.get();
            return speech;
        },
        &form);
    dialog.wordBox()->setText(QStringLiteral("hello"));
    dialog.speakCurrentBox();
    QVERIFY(engine);
    // The click returned once the speech had ended.
    QCOMPARE(engine->speakingState(), int(SpeechControl::Idle));
    QVERIFY(sink->sampleCount() > 1000);
}

QTEST_MAIN(TestDictionaryEditor)
#include "tst_dictionaryeditor.moc"

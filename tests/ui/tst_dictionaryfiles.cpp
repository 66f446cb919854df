// The dictionary editor's files: read-only, damaged, deleted while open or
// in a folder that cannot be written, and the program loading them again
// after an edit.
#include "dictionaryeditorrig.h"
#include "support/programrig.h"

using namespace vocalia;
using namespace vocalia::test;

// Each test sets up its own Editor and folder, so changed permissions and damaged files stay
// within one test. Messages are matched by a key phrase, which leaves the rest of their wording
// free.
class TestDictionaryFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readOnlyDictionary();
    void corruptDictionary_data();
    void corruptDictionary();
    void deletedWhileOpen();
    void closingWithoutDictionaryWritesNothing();
    void unwritableFolder();
    void editTranslationsReloadsDictionaries();
};

void TestDictionaryFiles::readOnlyDictionary()
{
    Editor e;
    e.write(QStringLiteral("Slang"), "brb\tbe right back\n");
    QFile::setPermissions(e.path(QStringLiteral("Slang")), QFile::ReadOwner | QFile::ReadGroup);
    // A user such as root may write whatever the permission bits say. No save would be refused
    // then, so there would be nothing to test.
    if (QFileInfo(e.path(QStringLiteral("Slang"))).isWritable())
        QSKIP("the file stays writable for this user");
    DictionaryEditor &form = e.open();
    e.pick(QStringLiteral("Slang"));
    e.doubleClick(1, 0, [](EntryDialog *dialog) {
        typeEntry(dialog, QStringLiteral("afk"), QStringLiteral("away"), dialog->okButton());
    });
    // OK saves at once, so the refusal shows up here and not first at the close. The entry stays
    // in the table while the file keeps its old content.
    QCOMPARE(e.prompts.messages.size(), 1);
    QVERIFY(e.prompts.messages[0].text.contains(QStringLiteral("read-only")));
    QCOMPARE(e.file(QStringLiteral("Slang")), QByteArray("brb\tbe right back\n"));
    QVERIFY(e.table().contains(QStringLiteral("afk|away")));

    // The first close keeps the editor open so the new entry is not lost.
    form.close();
    QVERIFY(form.isVisible());
    // The close tried the save again, hence a second message. The next close goes through and
    // gives up the unsaved entry.
    QCOMPARE(e.prompts.messages.size(), 2);
    form.close();
    QVERIFY(!form.isVisible());
    QCOMPARE(e.file(QStringLiteral("Slang")), QByteArray("brb\tbe right back\n"));
}

void TestDictionaryFiles::corruptDictionary_data()
{
    QTest::addColumn<QByteArray>("content");
    // The byte 0xFC cannot occur in valid UTF-8. Tab and line end are in place, so only the
    // encoding is wrong.
    QTest::newRow("not UTF-8") << QByteArray("gr\xfc\xdf\tgreetings\n");
    // The length is given because the data contains zero bytes; without it QByteArray would stop
    // at the first one, after 8 of the 16 bytes.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
}

void TestDictionaryFiles::corruptDictionary()
{
    QFETCH(QByteArray, content);
    Editor e;
    e.write(QStringLiteral("Slang"), content);
    DictionaryEditor &form = e.open();
    e.pick(QStringLiteral("Slang"));
    QCOMPARE(e.prompts.messages.size(), 1);
    QVERIFY(e.prompts.messages[0].text.contains(QStringLiteral("damaged")));
    // No name is shown after a failed load, so the close below has no dictionary to save and the
    // damaged file keeps its bytes.
    QVERIFY(form.shownName().isEmpty());
    QCOMPARE(e.table(), QStringList{QStringLiteral("|")});
    form.close();
    QCOMPARE(e.file(QStringLiteral("Slang")), content);
}

void TestDictionaryFiles::deletedWhileOpen()
{
    Editor e;
    e.write(QStringLiteral("Slang"), "brb\tbe right back\n");
    e.open();
    e.pick(QStringLiteral("Slang"));
    QVERIFY(QFile::remove(e.path(QStringLiteral("Slang"))));
    e.doubleClick(1, 0, [](EntryDialog *dialog) {
        typeEntry(dialog, QStringLiteral("afk"), QStringLiteral("away"), dialog->okButton());
    });
    // The save makes the file anew from the whole table, so "brb", which by then existed only
    // there, comes back along with the new entry.
    QCOMPARE(e.file(QStringLiteral("Slang")), QByteArray("afk\taway\nbrb\tbe right back\n"));
    QVERIFY(e.prompts.messages.isEmpty());
}

void TestDictionaryFiles::closingWithoutDictionaryWritesNothing()
{
    Editor e;
    DictionaryEditor &form = e.open();
    form.close();
    QVERIFY(!form.isVisible());
    QVERIFY(e.folderFiles().isEmpty());
}

void TestDictionaryFiles::unwritableFolder()
{
    Editor e;
    // The execute right stays, as a folder cannot be entered without it; only writing is taken
    // away.
    QFile::setPermissions(e.folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(e.folder.path()).isWritable())
        QSKIP("the folder stays writable for this user");
    DictionaryEditor &form = e.open();
    e.prompts.inputs = {QStringLiteral("Slang")};
    form.newDictionary();
    // The rights are given back before the checks, because a failed check returns at once and
    // would leave the folder write-protected.
    QFile::setPermissions(e.folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(e.prompts.messages.size(), 1);
    QVERIFY(e.prompts.messages[0].text.contains(QStringLiteral("cannot be written")));
    QCOMPARE(form.dictionaryBox()->count(), 0);
    QVERIFY(form.shownName().isEmpty());
}

// "Edit Translations" as the main window runs it: the program hands the
// editor its dictionary folder and loads the dictionaries again afterwards.
void TestDictionaryFiles::editTranslationsReloadsDictionaries()
{
    // Only the sort direction and the prompts of this Editor are used; the dictionaries lie in the
    // folder of the ProgramRig.
    Editor e;
    test::ProgramRig rig;
    Program &program = *rig.program;
    const QDir folder(rig.dictionaries.path());
    QFile slang(folder.filePath(QStringLiteral("Slang.imt")));
    QVERIFY(slang.open(QIODevice::WriteOnly) && slang.write("brb\tbe right back\n") > 0);
    // Closing flushes the entry to disk before the program reads the file.
    slang.close();
    QVERIFY(QFile::copy(QStringLiteral(VOCALIA_ACRONYM_FILE),
                        folder.filePath(QStringLiteral("INTERNET CHAT ACRONYMS.IMT"))));
    // The stored setting names the dictionary to load, so it must be in place before the menu is
    // built. The count of 1 is the single "brb" entry.
    rig.store.values.insert(QStringLiteral("Dictionary"), QStringLiteral("Slang"));
    program.dictionarySelection().buildDictionaryMenu();
    QCOMPARE(program.translations.count(), 1);
    QCOMPARE(program.acronyms.count(), 0); // not loaded yet, as after a failed engine set-up

    int seen = 0;
    // This has to be arranged before editTranslations(), because exec() blocks there until the
    // editor is closed; the lambda runs during that call.
    whenModal<DictionaryEditor>(
        [&e](DictionaryEditor *editor) {
            const int index = editor->dictionaryBox()->findText(QStringLiteral("Slang"));
            editor->dictionaryBox()->setCurrentIndex(index);
            // QComboBox emits activated() only for a choice by the user, not for
            // setCurrentIndex(), so the signal is sent by hand.
            Q_EMIT editor->dictionaryBox()->activated(index);
            // The cells are set directly, without the entry dialog, so no OK saves this entry.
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
        // The editor lives inside the callback, so it is closed and destroyed before the program
        // loads the dictionaries again.
        DictionaryEditor editor(dictionaryFolder, e.sortOrder, e.prompts,
                                [] { return std::make_unique<test::RecordingSpeech>(); });
        editor.exec();
    });

    // Shows that the lambda did run, once; without it the checks below would say nothing about an
    // edit.
    QCOMPARE(seen, 1);
    QVERIFY(program.acronyms.count() > 0);
    QStringList entries;
    for (int i = 0; i < program.translateMenu().entryCount(); ++i)
        entries << program.translateMenu().entryText(i);
    // The menu was rebuilt, as "Fresh" is listed, and the star still marks "Slang" as the selected
    // one. The acronym file gets no entry of its own.
    QCOMPARE(entries, (QStringList{"None", "Fresh", "* Slang"}));
    // Still 1, the "brb" entry: the "afk" row was not saved before the switch to "Fresh".
    QCOMPARE(program.translations.count(), 1);
}

QTEST_MAIN(TestDictionaryFiles)
#include "tst_dictionaryfiles.moc"

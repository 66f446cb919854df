/*
 * Checks how dictionary files in a folder become a menu, how the stored "Dictionary" setting marks
 * and loads one of them, and which folder is used in the first place. The selection tests write
 * small files into a temporary folder, let a DictionarySelection build the menu or load the
 * acronyms, and then read the results from the menu, the two stores and the settings around it.
 * The menu has to be built before a position in it can be chosen. The later tests call the folder
 * functions directly, with temporary folders standing for the program's, the shipped and the
 * user's data folder.
 */
#include "dictionaries/dictionaryfile.h"
#include "dictionaries/dictionaryfolder.h"
#include "dictionaries/dictionarymenumodel.h"
#include "dictionaries/dictionaryselection.h"
#include "support/memorysettingsstore.h"
#include "text/dictionarystore.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vocalia;
using namespace vocalia::dictionaries;

namespace {

// Writes a dictionary file whose entries are "word<TAB>translation".
bool writeDictionary(const QString &path, const QStringList &entries)
{
    QList<text::DictionaryEntry> list;
    // Only the first tab separates: "A\tb\tc" gives the word "A" and the translation "b\tc", and
    // an entry without a tab gets an empty translation.
    for (const QString &entry : entries)
        list.append({entry.section(u'\t', 0, 0), entry.section(u'\t', 1)});
    return saveDictionaryFile(path, list);
}

// Entries are read here from 0, while chooseDictionary() counts from 1: the text at index 2
// belongs to position 3. The chosen entry is the one whose text starts with "* ".
QStringList menuTexts(const DictionaryMenuModel &menu)
{
    QStringList texts;
    for (int i = 0; i < menu.entryCount(); ++i)
        texts.append(menu.entryText(i));
    return texts;
}

// Keys are compared apart from the texts because they part ways after a choice: the mark moves in
// the texts, while the keys stay as they were at the last build.
QStringList menuKeys(const DictionaryMenuModel &menu)
{
    QStringList keys;
    for (int i = 0; i < menu.entryCount(); ++i)
        keys.append(menu.entryKey(i));
    return keys;
}

// One dictionary folder with the program's lists and settings around it.
struct Fixture
{
    // The order of the members matters. The selection is built from the five above it, so it must
    // be declared last; it is then also destroyed first, and the folder is removed after
    // everything that used it.
    QTemporaryDir dir;
    test::MemorySettingsStore settings;
    DictionaryMenuModel menu;
    text::DictionaryStore translations;
    text::DictionaryStore acronyms;
    DictionarySelection selection{dir.path(), settings, menu, translations, acronyms};

    QString path(const QString &name) const { return dir.filePath(name); }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in "_data" supplies the rows for the
// test of the same name, which runs once for each row. The class has no fields, so nothing carries
// over from one test to the next.
class TestDictionarySelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuFromFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("setting"); // "" = not stored
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("loaded");

        QTest::newRow("no files, no setting")
            << QStringList{} << "" << QStringList{"* None"} << QStringList{"None"} << 0;
        // A stored name without a file marks nothing, not even "None": the user's choice is not
        // quietly replaced by another.
        QTest::newRow("no files, vanished dictionary")
            << QStringList{} << "Slang" << QStringList{"None"} << QStringList{"None"} << 0;
        // The files are given as Slang, Pirate and expected as Pirate, Slang, so the menu sorts
        // them. The stored "slang" still finds "Slang", and the menu shows the spelling of the
        // file.
        QTest::newRow("setting names a file, any case")
            << QStringList{"Slang.imt", "Pirate.imt"} << "slang" << QStringList{"None", "Pirate", "* Slang"}
            << QStringList{"None", "Pirate", "* Slang"} << 1;
        QTest::newRow("acronym file never listed")
            << QStringList{"INTERNET CHAT ACRONYMS.IMT", "internet chat acronyms.imt",
                           "Internet Chat Acronyms.Imt", "Slang.imt"}
            << "None" << QStringList{"* None", "Slang"} << QStringList{"None", "Slang"} << 0;
        // "b" comes before "Upper", which holds only when sorting ignores case, as a capital U has
        // a lower character code than a small b. "a.imt.bak" is left out because ".imt" has to be
        // the end of the name.
        QTest::newRow("only dictionary files")
            << QStringList{"notes.txt", "a.imt.bak", "Upper.IMT", "b.imt"} << "None"
            << QStringList{"* None", "b", "Upper"} << QStringList{"None", "b", "Upper"} << 0;
        // "my.old.imt" is listed as "my", and the stored "MY" must both mark it and load its one
        // entry.
        QTest::newRow("name up to the first dot")
            << QStringList{"my.old.imt"} << "MY" << QStringList{"None", "* my"} << QStringList{"None", "* my"}
            << 1;
        // The acronym file exists here, yet naming it in the setting neither lists it nor loads it
        // as a dictionary.
        QTest::newRow("acronym name as a setting")
            << QStringList{"INTERNET CHAT ACRONYMS.IMT"} << "INTERNET CHAT ACRONYMS" << QStringList{"None"}
            << QStringList{"None"} << 0;
    }

    void menuFromFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, setting);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, keys);
        QFETCH(int, loaded);
        Fixture f;
        QVERIFY(f.dir.isValid());
        // The file's own name is stored as the translation, so that the loaded entry can later
        // show that it came from a dictionary file.
        for (const QString &file : files)
            QVERIFY(writeDictionary(f.path(file), {QStringLiteral("W\t") + file}));
        // The value goes straight into the map, which leaves the count of writes at 0 for the
        // check at the end.
        if (!setting.isEmpty())
            f.settings.values.insert(QStringLiteral("Dictionary"), setting);
        // Left over from an earlier choice; must not outlive a rebuild.
        f.translations.append({QStringLiteral("stale"), QString()});

        QSignalSpy changed(&f.menu, &DictionaryMenuModel::changed);
        f.selection.buildDictionaryMenu();
        QCOMPARE(menuTexts(f.menu), texts);
        QCOMPARE(menuKeys(f.menu), keys);
        // How many signals a build sends is left open; it only has to send one.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(f.translations.count(), loaded);
        if (loaded)
            QVERIFY(f.translations.entries().at(0).translation.endsWith(u".imt", Qt::CaseInsensitive));
        // Building the menu only reads the setting. A write here would, for instance, lose the
        // name of a dictionary whose file is missing for the moment.
        QCOMPARE(f.settings.writes, 0);
    }

    void choosingADictionary()
    {
        Fixture f;
        QVERIFY(writeDictionary(f.path(QStringLiteral("Pirate.imt")), {QStringLiteral("HELLO\tahoy")}));
        QVERIFY(writeDictionary(f.path(QStringLiteral("Slang.imt")),
                                {QStringLiteral("GONNA\tgoing to"), QStringLiteral("WANNA\twant to")}));
        // Stored before the build, since it is the build that reads the setting, marks the entry
        // and loads its file.
        f.settings.values.insert(QStringLiteral("Dictionary"), QStringLiteral("Pirate"));
        f.selection.buildDictionaryMenu();
        QCOMPARE(menuTexts(f.menu), QStringList({"None", "* Pirate", "Slang"}));
        QCOMPARE(f.translations.entries().at(0).word, QStringLiteral("HELLO"));

        // Made after the build, so that it counts only the signals of the choices that follow.
        QSignalSpy changed(&f.menu, &DictionaryMenuModel::changed);
        // Position 3 is the third entry, "Slang", as "None" takes position 1.
        f.selection.chooseDictionary(3);
        QCOMPARE(menuTexts(f.menu), QStringList({"None", "Pirate", "* Slang"}));
        // Keys keep what the menu was built with.
        QCOMPARE(menuKeys(f.menu), QStringList({"None", "* Pirate", "Slang"}));
        QCOMPARE(f.settings.values.value(QStringLiteral("Dictionary")), QStringLiteral("Slang"));
        // Two entries and not three: Slang's replace the one from Pirate instead of being added to
        // it.
        QCOMPARE(f.translations.count(), 2);
        QCOMPARE(f.translations.entries().at(1).translation, QStringLiteral("want to"));
        // Two texts change with one choice: "* Pirate" loses its mark and "Slang" gains one.
        QVERIFY(changed.count() >= 2);

        // Choosing "None" is stored as that word rather than by removing the setting, and it
        // empties the translations.
        f.selection.chooseDictionary(1);
        QCOMPARE(menuTexts(f.menu), QStringList({"* None", "Pirate", "Slang"}));
        QCOMPARE(f.settings.values.value(QStringLiteral("Dictionary")), QStringLiteral("None"));
        QCOMPARE(f.translations.count(), 0);

        // The choice survives a rebuild, as at the next start.
        f.selection.chooseDictionary(2);
        // The rebuild has only the stored "Pirate" to go by, so this also checks that the choice
        // was written in a form the build can read.
        f.selection.buildDictionaryMenu();
        QCOMPARE(menuTexts(f.menu), QStringList({"None", "* Pirate", "Slang"}));
        QCOMPARE(f.translations.entries().at(0).translation, QStringLiteral("ahoy"));
    }

    // The start and a pick from the menu find the same file, whatever the
    // letter case of its ".imt".
    void aFileNamedInCapitalsLoadsAtStartAndWhenPicked_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("upper case") << "Slang.IMT";
        QTest::newRow("mixed case") << "Slang.Imt";
    }

    void aFileNamedInCapitalsLoadsAtStartAndWhenPicked()
    {
        QFETCH(QString, fileName);
        Fixture f;
        QVERIFY(writeDictionary(f.path(fileName), {QStringLiteral("CYA\tsee you")}));
        f.settings.values.insert(QStringLiteral("Dictionary"), QStringLiteral("Slang"));
        f.selection.buildDictionaryMenu();
        QCOMPARE(menuTexts(f.menu), QStringList({"None", "* Slang"}));
        QCOMPARE(f.translations.count(), 1);

        // Going through "None" first empties the list, so the entry counted after the next choice
        // must have come from a fresh load.
        f.selection.chooseDictionary(1);
        QCOMPARE(f.translations.count(), 0);
        f.selection.chooseDictionary(2);
        QCOMPARE(f.translations.count(), 1);
        QCOMPARE(f.translations.entries().at(0).translation, QStringLiteral("see you"));
        // The name is resolved to the spelling on disk: "Slang" gives "Slang.IMT" or "Slang.Imt"
        // here, not a path with ".imt" put on the end.
        QCOMPARE(dictionaryFilePath(f.dir.path(), QStringLiteral("Slang")), f.path(fileName));
    }

    void choosingAVanishedFileLoadsNothing()
    {
        Fixture f;
        QVERIFY(writeDictionary(f.path(QStringLiteral("Gone.imt")), {QStringLiteral("A\tb")}));
        f.selection.buildDictionaryMenu();
        // Removed after the build, so the menu still offers "Gone" at position 2 although nothing
        // is left to load.
        QVERIFY(QFile::remove(f.path(QStringLiteral("Gone.imt"))));
        f.selection.chooseDictionary(2);
        // The choice itself still counts: the entry is marked and the name stored, and only the
        // translations stay empty.
        QCOMPARE(menuTexts(f.menu), QStringList({"None", "* Gone"}));
        QCOMPARE(f.settings.values.value(QStringLiteral("Dictionary")), QStringLiteral("Gone"));
        QCOMPARE(f.translations.count(), 0);
    }

    void positionsOutsideTheMenuAreIgnored_data()
    {
        // The menu of the test has two entries, so 1 and 2 are valid and the rows 0 and 3 lie just
        // outside on either side.
        QTest::addColumn<int>("position");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -1;
        QTest::newRow("past the end") << 3;
    }

    void positionsOutsideTheMenuAreIgnored()
    {
        QFETCH(int, position);
        Fixture f;
        QVERIFY(writeDictionary(f.path(QStringLiteral("Slang.imt")), {QStringLiteral("A\tb")}));
        f.settings.values.insert(QStringLiteral("Dictionary"), QStringLiteral("Slang"));
        f.selection.buildDictionaryMenu();
        f.selection.chooseDictionary(position);
        QCOMPARE(menuTexts(f.menu), QStringList({"None", "* Slang"}));
        // An ignored position must leave all three alone: the mark, the setting and the
        // translations already loaded.
        QCOMPARE(f.settings.writes, 0);
        QCOMPARE(f.translations.count(), 1);
    }

    void namesNeverLeaveTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent folder") << "../outside";
        QTest::newRow("absolute path") << "/tmp/outside";
        QTest::newRow("backslash") << "..\\outside";
        QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("/../outside");
    }

    void namesNeverLeaveTheFolder()
    {
        QFETCH(QString, name);
        // An empty path is how a name is refused; it is not shortened or repaired into one that
        // would fit.
        QCOMPARE(dictionaryFilePath(QStringLiteral("/dictionaries"), name), QString());

        // A menu entry with such a text (the menu is public) loads nothing.
        QTemporaryDir outer;
        // The dictionaries sit one level down, so that "../outside" would lead to a file that
        // really exists in the outer folder. An empty result then means the name was refused, not
        // that the file was missing.
        const QString folder = outer.filePath(QStringLiteral("dicts"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeDictionary(outer.filePath(QStringLiteral("outside.imt")),
                                {QStringLiteral("SECRET\tleaked")}));
        // Built by hand instead of with Fixture, whose selection works on the top of its temporary
        // folder and not on one inside it.
        test::MemorySettingsStore settings;
        DictionaryMenuModel menu;
        text::DictionaryStore translations;
        text::DictionaryStore acronyms;
        DictionarySelection selection(folder, settings, menu, translations, acronyms);
        selection.buildDictionaryMenu();
        // The folder has no dictionaries, so the build leaves only "None" and this entry lands at
        // position 2.
        menu.addEntry(QStringLiteral("../outside"), QStringLiteral("../outside"));
        selection.chooseDictionary(2);
        QCOMPARE(translations.count(), 0);
    }

    void filePathOfPlainNames()
    {
        QCOMPARE(dictionaryFilePath(QStringLiteral("/d"), QStringLiteral("Slang")),
                 QStringLiteral("/d/Slang.imt"));
        // Two dots alone are harmless once the ending is added: ".." and ".imt" make "...imt", an
        // ordinary file name within the folder.
        QCOMPARE(dictionaryFilePath(QStringLiteral("/d"), QStringLiteral("..")), QStringLiteral("/d/...imt"));
        // Blanks around a name belong to it and are not trimmed.
        QCOMPARE(dictionaryFilePath(QStringLiteral("/d"), QStringLiteral(" x ")),
                 QStringLiteral("/d/ x .imt"));
    }

    void acronymsLoad_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("exact name") << "INTERNET CHAT ACRONYMS.IMT";
        QTest::newRow("lower case on disk") << "internet chat acronyms.imt";
        QTest::newRow("missing") << "";
    }

    void acronymsLoad()
    {
        QFETCH(QString, fileName);
        Fixture f;
        if (!fileName.isEmpty())
            QVERIFY(writeDictionary(f.path(fileName),
                                    {QStringLiteral("LOL\tlaughing"), QStringLiteral("*:)\tsmile")}));
        // Loading has to replace the list. Without a file the count must fall from this one entry
        // to 0, and with one it must be 2, not 3.
        f.acronyms.append({QStringLiteral("old"), QString()});
        f.selection.loadAcronyms();
        QCOMPARE(f.acronyms.count(), fileName.isEmpty() ? 0 : 2);
        if (!fileName.isEmpty())
            QCOMPARE(f.acronyms.entries().at(1).word, QStringLiteral("*:)"));
    }

    void editsTakeEffectAfterTheEditorCloses()
    {
        Fixture f;
        QVERIFY(writeDictionary(f.path(QStringLiteral("INTERNET CHAT ACRONYMS.IMT")),
                                {QStringLiteral("LOL\tlaughing")}));
        QVERIFY(writeDictionary(f.path(QStringLiteral("Slang.imt")), {QStringLiteral("A\tone")}));
        f.settings.values.insert(QStringLiteral("Dictionary"), QStringLiteral("Slang"));
        f.selection.buildDictionaryMenu();
        f.selection.loadAcronyms();

        // What the editor does: both files rewritten, a new dictionary made.
        QVERIFY(writeDictionary(f.path(QStringLiteral("INTERNET CHAT ACRONYMS.IMT")),
                                {QStringLiteral("LOL\tlaughing"), QStringLiteral("BRB\tback soon")}));
        QVERIFY(writeDictionary(f.path(QStringLiteral("Slang.imt")), {QStringLiteral("A\tuno")}));
        // A dictionary without entries is still a file in the folder, so it gets its place in the
        // menu.
        QVERIFY(writeDictionary(f.path(QStringLiteral("Another.imt")), {}));

        // The two calls refresh different things: the first reads the acronyms again, the second
        // the menu and the chosen dictionary. Neither stands in for the other.
        f.selection.loadAcronyms();
        f.selection.buildDictionaryMenu();
        QCOMPARE(f.acronyms.count(), 2);
        QCOMPARE(f.acronyms.entries().at(1).translation, QStringLiteral("back soon"));
        QCOMPARE(f.translations.entries().at(0).translation, QStringLiteral("uno"));
        // "Another" pushes Slang from position 2 to 3 and the mark goes with it, because the
        // setting holds a name and not a position.
        QCOMPARE(menuTexts(f.menu), QStringList({"None", "Another", "* Slang"}));
    }

    void writableProgramFolderHoldsTheDictionaries()
    {
        QTemporaryDir program;
        QTemporaryDir data;
        const QString dataFolder = data.filePath(QStringLiteral("Vocalia"));
        QCOMPARE(resolveDictionaryFolder(program.path(), dataFolder), QDir(program.path()).absolutePath());
        // Merely asking must not leave an unused data folder behind.
        QVERIFY(!QFileInfo::exists(dataFolder));
    }

    void dataFolderIsSeededWithTheShippedAcronyms()
    {
        QTemporaryDir program;
        QTemporaryDir data;
        // VOCALIA_ACRONYM_FILE has to be a string literal, as QStringLiteral accepts nothing else.
        QVERIFY(QFile::copy(QStringLiteral(VOCALIA_ACRONYM_FILE),
                            program.filePath(QStringLiteral("INTERNET CHAT ACRONYMS.IMT"))));
        // Two levels deep, and neither exists yet, so seeding must create the whole path.
        const QString folder = data.filePath(QStringLiteral("share/Vocalia"));
        QVERIFY(seedDictionaryFolder(folder, program.path()));
        const QString copy = QDir(folder).filePath(QStringLiteral("INTERNET CHAT ACRONYMS.IMT"));
        QVERIFY(QFileInfo(copy).isFile());
        QVERIFY(QFileInfo(copy).isWritable());

        // A copy the user has edited is kept.
        QVERIFY(writeDictionary(copy, {QStringLiteral("LOL\tmine")}));
        QVERIFY(seedDictionaryFolder(folder, program.path()));
        bool read = false;
        const QList<text::DictionaryEntry> list = loadDictionaryFile(copy, &read);
        QVERIFY(read);
        QCOMPARE(list.size(), 1);
    }

    void unwritableProgramFolderFallsBackToTheDataFolder()
    {
        QTemporaryDir program;
        QTemporaryDir data;
        QVERIFY(QFile::copy(QStringLiteral(VOCALIA_ACRONYM_FILE),
                            program.filePath(QStringLiteral("INTERNET CHAT ACRONYMS.IMT"))));
        // Taken away only after the acronym file has been copied in, which would fail in a folder
        // without write permission.
        QVERIFY(QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::ExeOwner));
        // Declared after the folder, so it runs before the folder's destructor, which needs write
        // permission to delete the file inside. It also runs when a failed check or the skip
        // leaves the test early.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        // Permission bits do not hold back root, so the situation cannot be set up for such a
        // user.
        if (QFileInfo(program.path()).isWritable())
            QSKIP("this user can write to any folder");
        const QString folder = data.filePath(QStringLiteral("Vocalia"));
        QCOMPARE(resolveDictionaryFolder(program.path(), folder), QDir(folder).absolutePath());
        QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("INTERNET CHAT ACRONYMS.IMT"))).isFile());
    }

    // Installed, the program's folder may be writable (root) but the user's
    // dictionaries still go to the data folder, seeded from the shipped files.
    void installedProgramKeepsTheDictionariesInTheDataFolder()
    {
        QTemporaryDir program;
        QTemporaryDir shipped;
        QTemporaryDir data;
        QVERIFY(QFile::copy(QStringLiteral(VOCALIA_ACRONYM_FILE),
                            shipped.filePath(QStringLiteral("INTERNET CHAT ACRONYMS.IMT"))));
        const QString folder = data.filePath(QStringLiteral("Vocalia"));
        // With three folders given, the program's own is passed over even though it can be written
        // to; with two, as in the tests above, it would be chosen.
        QCOMPARE(resolveDictionaryFolder(program.path(), shipped.path(), folder),
                 QDir(folder).absolutePath());
        QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("INTERNET CHAT ACRONYMS.IMT"))).isFile());
        // Nothing may be left in the program's folder either, not even a trial file.
        QVERIFY(QDir(program.path()).isEmpty());
    }

    // A home that cannot be written: the data folder cannot be made (here
    // because a file stands in its path, which stops root too), and the
    // shipped acronyms are read where they lie.
    void dataFolderThatCannotBeMadeLeavesTheShippedFiles()
    {
        QTemporaryDir program;
        QTemporaryDir shipped;
        QTemporaryDir data;
        // An ordinary file named "home" takes the place where the path "home/Vocalia" needs a
        // folder.
        QFile blocker(data.filePath(QStringLiteral("home")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString folder = data.filePath(QStringLiteral("home/Vocalia"));
        // Without shipped acronyms there is nothing better than the data folder.
        QCOMPARE(resolveDictionaryFolder(program.path(), shipped.path(), folder),
                 QDir(folder).absolutePath());
        // The next call has the same arguments as the one before; only this file in the shipped
        // folder changes the answer.
        QVERIFY(QFile::copy(QStringLiteral(VOCALIA_ACRONYM_FILE),
                            shipped.filePath(QStringLiteral("INTERNET CHAT ACRONYMS.IMT"))));
        QCOMPARE(resolveDictionaryFolder(program.path(), shipped.path(), folder),
                 QDir(shipped.path()).absolutePath());
        // The file in the way must survive, not be replaced by a folder.
        QVERIFY(QFileInfo(blocker.fileName()).isFile());
    }

    void missingProgramFolderFallsBackToTheDataFolder()
    {
        QTemporaryDir data;
        const QString folder = data.filePath(QStringLiteral("Vocalia"));
        QCOMPARE(resolveDictionaryFolder(data.filePath(QStringLiteral("no-such-folder")), folder),
                 QDir(folder).absolutePath());
        // The data folder is made even though there are no acronyms to copy into it.
        QVERIFY(QFileInfo(folder).isDir());
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDictionarySelection)
#include "tst_dictionaryselection.moc"

// The dictionary commands of the main window on stand-ins: a pick in the
// "Translate" menu and the reload after the dictionary editor has closed.
#include "support/programrig.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

namespace {

const QString Acronyms = QStringLiteral("INTERNET CHAT ACRONYMS.IMT");

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Two dictionaries and the acronyms in the rig's folder, "Slang" in use.
Program &withDictionaries(ProgramRig &rig)
{
    const QDir folder(rig.dictionaries.path());
    writeFile(folder.filePath(QStringLiteral("Slang.imt")), "brb\tbe right back\nafk\taway\n");
    writeFile(folder.filePath(QStringLiteral("Names.imt")), "bob\tRobert\n");
    writeFile(folder.filePath(Acronyms), "LOL\tlaughing out loud\n");
    rig.store.values.insert(QStringLiteral("Dictionary"), QStringLiteral("Slang"));
    Program &program = *rig.program;
    program.dictionarySelection().buildDictionaryMenu();
    program.dictionarySelection().loadAcronyms();
    return program;
}

QStringList menuEntries(Program &program)
{
    QStringList entries;
    for (int i = 0; i < program.translateMenu().entryCount(); ++i)
        entries << program.translateMenu().entryText(i);
    return entries;
}

} // namespace

class TestDictionaryCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pickInTheTranslateMenu_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("translations");
        QTest::newRow("none") << 0 << QStringList{"* None", "Names", "Slang"} << "None" << 0;
        QTest::newRow("another dictionary") << 1 << QStringList{"None", "* Names", "Slang"} << "Names" << 1;
        QTest::newRow("the one in use") << 2 << QStringList{"None", "Names", "* Slang"} << "Slang" << 2;
    }
    void pickInTheTranslateMenu()
    {
        QFETCH(int, entry);
        QFETCH(QStringList, menu);
        QFETCH(QString, stored);
        QFETCH(int, translations);
        ProgramRig rig;
        Program &program = withDictionaries(rig);
        QCOMPARE(menuEntries(program), (QStringList{"None", "Names", "* Slang"}));
        program.buddyList.append(QStringLiteral("Bob"));
        BuddyProfile *bob = program.voices().rowProfile(0);
        bob->lastText = QStringLiteral("brb");
        bob->seen = true;

        program.chooseDictionary(entry);
        QCOMPARE(menuEntries(program), menu);
        QCOMPARE(rig.store.values.value(QStringLiteral("Dictionary")), stored);
        QCOMPARE(program.translations.count(), translations);
        // What was heard is forgotten: the conversation is read again
        // through the dictionary now in use.
        QVERIFY(bob->lastText.isEmpty());
        QVERIFY(!bob->seen);
    }

    void editingReloadsTheDictionaries_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<int>("translations");
        QTest::addColumn<int>("acronyms");
        QTest::newRow("nothing changed") << "none" << QStringList{"None", "Names", "* Slang"} << 2 << 1;
        QTest::newRow("a new dictionary")
            << "new dictionary" << QStringList{"None", "Fresh", "Names", "* Slang"} << 2 << 1;
        QTest::newRow("the one in use changed")
            << "change in use" << QStringList{"None", "Names", "* Slang"} << 3 << 1;
        QTest::newRow("the one in use deleted") << "delete in use" << QStringList{"None", "Names"} << 0 << 1;
        QTest::newRow("acronyms changed")
            << "change acronyms" << QStringList{"None", "Names", "* Slang"} << 2 << 2;
    }
    void editingReloadsTheDictionaries()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, menu);
        QFETCH(int, translations);
        QFETCH(int, acronyms);
        ProgramRig rig;
        Program &program = withDictionaries(rig);
        QCOMPARE(program.translations.count(), 2);
        QCOMPARE(program.acronyms.count(), 1);

        QStringList editedIn;
        program.editTranslations([&](const QString &folder) {
            editedIn << folder;
            const QDir dir(folder);
            if (edit == QLatin1String("new dictionary"))
                writeFile(dir.filePath(QStringLiteral("Fresh.imt")), "");
            else if (edit == QLatin1String("change in use"))
                writeFile(dir.filePath(QStringLiteral("Slang.imt")),
                          "brb\tbe right back\nafk\taway\nlol\tha\n");
            else if (edit == QLatin1String("delete in use"))
                QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Slang.imt"))));
            else if (edit == QLatin1String("change acronyms"))
                writeFile(dir.filePath(Acronyms), "LOL\tlaughing out loud\nBRB\tbe right back\n");
        });
        QCOMPARE(editedIn, QStringList{rig.dictionaries.path()});
        QCOMPARE(menuEntries(program), menu);
        QCOMPARE(program.translations.count(), translations);
        QCOMPARE(program.acronyms.count(), acronyms);
    }
};

QTEST_GUILESS_MAIN(TestDictionaryCommands)
#include "tst_dictionarycommands.moc"

/*
 * Tests the rules behind editing a dictionary as a table of rows: sorting, which rows are saved,
 * which files can be edited, and which names and files are refused. The functions need no window,
 * so the tests call them directly with rows, names or a small file. The two problem checks return
 * a message, and an empty one means there is no objection. The tests look at whether there is a
 * message and not at its wording.
 */
#include "dictionaries/dictionarytable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vocalia::dictionaries;

using Rows = QList<EntryRow>;
// Makes the row type known to Qt's meta-type system, which the test columns of type Rows rely on.
// It must stand before their first use.
Q_DECLARE_METATYPE(EntryRow)

class TestDictionaryTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sort_data();
    void sort();
    void entriesToSave_data();
    void entriesToSave();
    void editableNames();
    void nameProblems_data();
    void nameProblems();
    void fileProblems_data();
    void fileProblems();
};

void TestDictionaryTable::sort_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("order");
    const Rows rows{{"lol", "b"}, {"", ""}, {"LOL", "a"}, {"afk", ""}, {"Brb", "c"}};
    // Compares by character code, so B (66) and L (76) come before a (97) and l (108).
    QTest::newRow("ascending: blank first, capitals before small letters")
        << rows << 0 << true << QStringList{"", "Brb", "LOL", "afk", "lol"};
    QTest::newRow("descending: blank last")
        << rows << 0 << false << QStringList{"lol", "afk", "LOL", "Brb", ""};
    // The blank row and "afk" both have an empty translation. They stay in that order because the
    // blank row stood higher before, so the sort has to be stable.
    QTest::newRow("by translation, equal cells keep their order")
        << rows << 1 << true << QStringList{"", "afk", "LOL", "lol", "Brb"};
}

void TestDictionaryTable::sort()
{
    QFETCH(Rows, rows);
    QFETCH(int, column);
    QFETCH(bool, ascending);
    QFETCH(QStringList, order);
    // Sorts in place; rows is this test's own copy of the fetched column.
    sortEntryRows(rows, column, ascending);
    QStringList words;
    for (const EntryRow &row : rows)
        words << row.word;
    QCOMPARE(words, order);
}

void TestDictionaryTable::entriesToSave_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<Rows>("saved");
    QTest::newRow("blank rows left out") << Rows{{"", ""}, {"a", "1"}, {"", ""}} << Rows{{"a", "1"}};
    QTest::newRow("a row with an empty cell left out")
        << Rows{{"a", ""}, {"", "1"}, {"b", "2"}} << Rows{{"b", "2"}};
    // The third row is dropped, so "a" keeps the translation 1 and not 3.
    QTest::newRow("only the upper of two equal words")
        << Rows{{"a", "1"}, {"b", "2"}, {"a", "3"}} << Rows{{"a", "1"}, {"b", "2"}};
    QTest::newRow("words differing in case are two")
        << Rows{{"a", "1"}, {"A", "2"}} << Rows{{"a", "1"}, {"A", "2"}};
    // Rows with an empty cell have to be dropped before equal words are looked for. The other way
    // round, the upper "a" would push out the lower one and then be dropped itself, and the word
    // would be lost.
    QTest::newRow("an upper row with an empty cell does not hide a later one")
        << Rows{{"a", ""}, {"a", "2"}} << Rows{{"a", "2"}};
}

void TestDictionaryTable::entriesToSave()
{
    QFETCH(Rows, rows);
    QFETCH(Rows, saved);
    // The full name is needed because the test method of the same name hides the function here.
    QCOMPARE(vocalia::dictionaries::entriesToSave(rows), saved);
}

void TestDictionaryTable::editableNames()
{
    // Unlike the menu, this list takes the ending in small letters only, so "Upper.IMT" is left
    // out. A bare ".imt" has no name in front of it and is left out too.
    QCOMPARE(editableDictionaryNames(
                 {"Slang.imt", "Upper.IMT", "INTERNET CHAT ACRONYMS.IMT", "x.imt.bak", ".imt", "a b.imt"}),
             (QStringList{"Slang", "a b"}));
}

void TestDictionaryTable::nameProblems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("plain") << QStringLiteral("Slang") << false;
    QTest::newRow("blank inside") << QStringLiteral("My Slang") << false;
    QTest::newRow("non-ASCII") << QStringLiteral("Jargon für Gamer") << false;
    QTest::newRow("slash") << QStringLiteral("../evil") << true;
    QTest::newRow("backslash") << QStringLiteral("a\\b") << true;
    QTest::newRow("dot") << QStringLiteral(".") << true;
    QTest::newRow("dot dot") << QStringLiteral("..") << true;
    // The menu shows a name up to its first dot, so "my.dict" would appear there as "my".
    QTest::newRow("dot inside") << QStringLiteral("my.dict") << true;
    QTest::newRow("tab") << QStringLiteral("a\tb") << true;
    QTest::newRow("line feed") << QStringLiteral("a\nb") << true;
    QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << true;
    QTest::newRow("acronym file") << QStringLiteral("INTERNET CHAT ACRONYMS") << true;
    QTest::newRow("acronym file, other case") << QStringLiteral("Internet Chat Acronyms") << true;
    // The menu uses "None" for no dictionary, so the name is taken in any letter case.
    QTest::newRow("None") << QStringLiteral("none") << true;
    QTest::newRow("leading blank") << QStringLiteral(" Slang") << true;
    QTest::newRow("trailing blank") << QStringLiteral("Slang ") << true;
    // A leading star marks the chosen dictionary in the menu texts.
    QTest::newRow("leading star") << QStringLiteral("*Slang") << true;
    QTest::newRow("too long") << QString(300, u'x') << true;
}

void TestDictionaryTable::nameProblems()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    const QString problem = dictionaryNameProblem(name);
    QCOMPARE(!problem.isEmpty(), refused);
}

void TestDictionaryTable::fileProblems_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("refused");
    QTest::newRow("entries") << QByteArray("lol\tlaughing out loud\nbrb\tbe right back\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("UTF-8 letters") << QByteArray("gr\xc3\xbc\xc3\x9f\tgreetings\n") << false;
    // These are the same two letters as in the row above, but as single Latin-1 bytes. Loading
    // would replace them with replacement characters, and saving again would lose the originals.
    QTest::newRow("not UTF-8") << QByteArray("gr\xfc\xdf\tgreetings\n") << true;
    // The length 7 counts four bytes of text and three NULs, which would be cut off without it.
    QTest::newRow("NUL bytes") << QByteArray("a\tb\n\0\0\0", 7) << true;
}

void TestDictionaryTable::fileProblems()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, refused);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("d.imt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing writes the buffered bytes out, so the check below sees the whole content.
    file.close();
    QCOMPARE(!dictionaryFileProblem(path).isEmpty(), refused);
    // A file that does not exist is no problem.
    QVERIFY(dictionaryFileProblem(folder.filePath(QStringLiteral("missing.imt"))).isEmpty());
}

QTEST_GUILESS_MAIN(TestDictionaryTable)
#include "tst_dictionarytable.moc"

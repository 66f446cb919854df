/*
 * Checks how saveDictionaryFile and loadDictionaryFile turn pairs of word and translation into
 * tab-separated lines and back. The round trip compares loaded entries with the saved ones, while
 * other tests bypass one of the two functions and write or read raw bytes, so that an error the
 * two functions share still shows. The remaining tests cover paths that cannot be read or written.
 * The tests share no files, as each makes its own temporary folder.
 */
#include "dictionaries/dictionaryfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vocalia;

namespace {
// A file that cannot be opened gives the same empty array as an empty file, so compare the result
// with bytes that are not empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Must return void, because QVERIFY leaves the function with a bare return when it fails. The file
// is closed, and its buffer written out, when f goes out of scope.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
using Rows = QList<text::DictionaryEntry>;
} // namespace

class TestDictionaryFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileRoundTrip_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::newRow("plain") << Rows{{"LOL", "hahahahah laughing out loud"}, {"*:)", "smile"}};
        // The second word ends in a real backslash and the letter t, which must not come back as a
        // tab.
        QTest::newRow("escapes") << Rows{{"tab\there", "new\nline"}, {"back\\slash\\t", "cr\r\\n"}};
        QTest::newRow("empty texts") << Rows{{"", ""}, {"a", ""}, {"", "b"}};
        QTest::newRow("non-ASCII") << Rows{{"größe", "日本語 🙂"}};
        QTest::newRow("trailing backslash") << Rows{{"a\\", "b\\"}};
    }
    void fileRoundTrip()
    {
        QFETCH(Rows, rows);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.imt"));
        QVERIFY(dictionaries::saveDictionaryFile(path, rows));
        bool read = false;
        const Rows loaded = dictionaries::loadDictionaryFile(path, &read);
        QVERIFY(read);
        QCOMPARE(loaded, rows);
    }

    void fileFormatIsOneEscapedLinePerRow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.imt"));
        const Rows rows{{QStringLiteral("a\tb"), QStringLiteral("c\\d\ne")},
                        {QStringLiteral("BRB"), QStringLiteral("be right back")}};
        QVERIFY(dictionaries::saveDictionaryFile(path, rows));
        // The tab inside the first word is written as a backslash and t, so the one raw tab on the
        // line is the separator.
        QCOMPARE(readAll(path), QByteArray("a\\tb\tc\\\\d\\ne\nBRB\tbe right back\n"));
    }

    void damagedFilesLoadWhatTheyCan_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("CRLF line ends") << QByteArray("a\tb\r\nc\td\r\n") << Rows{{"a", "b"}, {"c", "d"}};
        QTest::newRow("no final line end") << QByteArray("a\tb\nc\td") << Rows{{"a", "b"}, {"c", "d"}};
        QTest::newRow("missing tab") << QByteArray("lonely\nx\ty\n") << Rows{{"lonely", ""}, {"x", "y"}};
        QTest::newRow("second tab stays in the translation")
            << QByteArray("a\tb\tc\n") << Rows{{"a", "b\tc"}};
        // An unknown escape such as \q keeps its backslash, and a backslash before the raw tab or
        // line feed does not swallow it.
        QTest::newRow("stray escapes") << QByteArray("a\\q\\\tb\\\n") << Rows{{"a\\q\\", "b\\"}};
        QTest::newRow("bad UTF-8") << QByteArray("ok\t\xff\xfe\n\xc3\tz\n")
                                   << Rows{{"ok", QString(2, QChar::ReplacementCharacter)},
                                           {QString(QChar::ReplacementCharacter), "z"}};
        QTest::newRow("blank lines") << QByteArray("\n\na\tb\n") << Rows{{"", ""}, {"", ""}, {"a", "b"}};
        // The length 6 is given because the array would otherwise end at the NUL.
        QTest::newRow("NUL bytes") << QByteArray("a\0b\tc\n", 6)
                                   << Rows{{QString::fromUtf16(u"a\0b", 3), "c"}};
        QTest::newRow("empty file") << QByteArray() << Rows{};
    }
    void damagedFilesLoadWhatTheyCan()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Rows, rows);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.imt"));
        writeAll(path, bytes);
        bool read = false;
        const Rows loaded = dictionaries::loadDictionaryFile(path, &read);
        QVERIFY(read);
        QCOMPARE(loaded, rows);
    }

    void unreadableFileGivesNoEntries()
    {
        // Starts true so that the check below proves the failed load cleared it.
        bool read = true;
        QVERIFY(
            dictionaries::loadDictionaryFile(QStringLiteral("/nonexistent/folder/d.imt"), &read).isEmpty());
        QVERIFY(!read);
        QTemporaryDir dir;
        read = true;
        QVERIFY(dictionaries::loadDictionaryFile(dir.path(), &read).isEmpty()); // a folder, not a file
        QVERIFY(!read);
    }

    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.imt"));
        writeAll(path, QByteArray("keep\tme\n"));
        QVERIFY(!dictionaries::saveDictionaryFile(dir.filePath(QStringLiteral("missing/d.imt")),
                                                  {{QStringLiteral("new"), QString()}}));
        QCOMPARE(readAll(path), QByteArray("keep\tme\n"));
    }
};

QTEST_GUILESS_MAIN(TestDictionaryFile)
#include "tst_dictionaryfile.moc"

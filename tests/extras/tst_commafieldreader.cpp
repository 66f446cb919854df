/*
 * Checks how a reader splits a document into fields at commas and line ends, and how far it reads
 * ahead in documents of many megabytes. The table-driven test runs small documents through
 * readAll() and compares the whole list of fields. The size tests take a few fields from a
 * MadeUpDocument and then look at the device's position, which tells how much the reader has
 * taken.
 */
#include "extras/commafieldreader.h"

#include <QBuffer>
#include <QTest>

using vocalia::extras::CommaFieldReader;

namespace {

// Asks atEnd() before each field, so an empty document gives an empty list and not one empty
// field.
QStringList readAll(QIODevice &device, qsizetype limit = CommaFieldReader::DefaultFieldLimit)
{
    CommaFieldReader reader(device, limit);
    QStringList fields;
    while (!reader.atEnd())
        fields << reader.nextField();
    return fields;
}

// A document of any size made up on the fly: a prefix, then a pattern
// repeated, so that no test needs the document in memory or on disk.
class MadeUpDocument : public QIODevice
{
public:
    // size counts the prefix too, and pattern must not be empty once size goes beyond the prefix,
    // as readData() takes a remainder by its length. With a quote as prefix and "b, " as pattern,
    // byte 4 is pattern byte (4 - 1) % 3 = 0, a b.
    MadeUpDocument(QByteArray prefix, QByteArray pattern, qint64 size)
        : m_prefix(std::move(prefix)), m_pattern(std::move(pattern)), m_size(size)
    {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return m_size; }
    bool failReads = false;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (failReads)
            return -1;
        const qint64 n = std::min(maxSize, m_size - pos());
        for (qint64 i = 0; i < n; ++i) {
            const qint64 at = pos() + i;
            data[i] =
                at < m_prefix.size() ? m_prefix[at] : m_pattern[(at - m_prefix.size()) % m_pattern.size()];
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_prefix;
    QByteArray m_pattern;
    qint64 m_size;
};

} // namespace

class TestCommaFieldReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fields_data();
    void fields();
    void gigabyteDocumentIsReadAsItGoes();
    void hugeSingleLineComesInPieces();
    void unterminatedQuoteOverHugeDocument();
    void textAfterQuoteIsSkippedToTheEnd();
    void readErrorEndsTheReading();
};

void TestCommaFieldReader::fields_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");
    const int normal = CommaFieldReader::DefaultFieldLimit;

    QTest::newRow("word, comma, blank, word")
        << QByteArray("hello, world\n") << normal << QStringList{"hello", "world"};
    QTest::newRow("the same line quoted")
        << QByteArray("\"hello, world\"\n") << normal << QStringList{"hello, world"};
    QTest::newRow("blanks in front skipped, behind dropped")
        << QByteArray("  a  ,\t b \t\n") << normal << QStringList{"a", "b"};
    // A line end closes a field and opens none by itself: the last one here adds no fourth field,
    // while the second one closes an empty line and so gives an empty field.
    QTest::newRow("blank line is an empty field")
        << QByteArray("a\n\nb\n") << normal << QStringList{"a", "", "b"};
    QTest::newRow("CR LF line ends") << QByteArray("a\r\nb\r\n") << normal << QStringList{"a", "b"};
    QTest::newRow("CR line ends") << QByteArray("a\rb") << normal << QStringList{"a", "b"};
    QTest::newRow("no line end at the end") << QByteArray("a,b") << normal << QStringList{"a", "b"};
    QTest::newRow("empty field between commas") << QByteArray("a,,b") << normal << QStringList{"a", "", "b"};
    QTest::newRow("quoted field spans lines")
        << QByteArray("\"a\nb\",c") << normal << QStringList{"a\nb", "c"};
    QTest::newRow("text after the closing quote dropped")
        << QByteArray("\"a\" junk,b") << normal << QStringList{"a", "b"};
    QTest::newRow("closing quote then line end")
        << QByteArray("\"a\"\r\nb") << normal << QStringList{"a", "b"};
    QTest::newRow("quote inside a field is text")
        << QByteArray("say \"hi\",x") << normal << QStringList{"say \"hi\"", "x"};
    QTest::newRow("unterminated quote runs to the end")
        << QByteArray("\"abc, def\nghi") << normal << QStringList{"abc, def\nghi"};
    QTest::newRow("empty document") << QByteArray() << normal << QStringList{};
    QTest::newRow("only a line end") << QByteArray("\n") << normal << QStringList{""};
    // The literals are split because a hex escape takes in the hex digits that follow it: \x9f
    // with an e right behind it would be read as one escape.
    QTest::newRow("UTF-8") << QByteArray("gr\xc3\xbc\xc3\x9f"
                                         "e, \xc3\xa7"
                                         "a")
                           << normal << QStringList{QStringLiteral("grüße"), QStringLiteral("ça")};
    QTest::newRow("8-bit text read as Latin-1") << QByteArray("gr\xfc\xdf"
                                                              "e, x")
                                                << normal << QStringList{QStringLiteral("grüße"), "x"};
    // The limit of 16 falls behind the first d, so the cut goes back to the last blank. That blank
    // stays with the first piece, which is 15 characters long.
    QTest::newRow("long field cut behind a blank")
        << QByteArray("aaaa bbbb cccc dddd eeee") << 16 << QStringList{"aaaa bbbb cccc ", "dddd eeee"};
    QTest::newRow("long field without blanks cut at the limit")
        << QByteArray("abcdefghij,k") << 8 << QStringList{"abcdefgh", "ij", "k"};
    // The limit counts bytes: seven times a and the two bytes of ü make nine, one too many, so ü
    // moves whole to the next piece.
    QTest::newRow("cut never splits a UTF-8 character")
        << QByteArray("aaaaaaa\xc3\xbc") << 8 << QStringList{"aaaaaaa", QStringLiteral("ü")};
    // The opening quote does not count towards the limit, so abc,efgh fills the first piece. The
    // quote still holds in the second piece and ends behind ij.
    QTest::newRow("long quoted field in pieces, commas kept")
        << QByteArray("\"abc,efghij\",k") << 8 << QStringList{"abc,efgh", "ij", "k"};
}

void TestCommaFieldReader::fields()
{
    QFETCH(QByteArray, document);
    QFETCH(int, limit);
    QFETCH(QStringList, expected);
    QBuffer buffer(&document);
    buffer.open(QIODevice::ReadOnly);
    QCOMPARE(readAll(buffer, limit), expected);
}

void TestCommaFieldReader::gigabyteDocumentIsReadAsItGoes()
{
    MadeUpDocument document({}, "word, ", qint64(1) << 30);
    CommaFieldReader reader(document);
    for (int i = 0; i < 10000; ++i)
        QCOMPARE(reader.nextField(), QStringLiteral("word"));
    QVERIFY(!reader.atEnd());
    // Read no further than the fields taken plus one chunk ahead.
    QVERIFY2(document.pos() <= 10000 * 6 + CommaFieldReader::ChunkSize,
             qPrintable(QString::number(document.pos())));
}

void TestCommaFieldReader::hugeSingleLineComesInPieces()
{
    MadeUpDocument document({}, "a", 100 * 1024 * 1024);
    CommaFieldReader reader(document);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(reader.nextField(), QString(CommaFieldReader::DefaultFieldLimit, u'a'));
    QVERIFY(document.pos() <= 3 * CommaFieldReader::DefaultFieldLimit + CommaFieldReader::ChunkSize);
}

void TestCommaFieldReader::unterminatedQuoteOverHugeDocument()
{
    MadeUpDocument document("\"", "b, ", 100 * 1024 * 1024);
    CommaFieldReader reader(document);
    const QString first = reader.nextField();
    // The piece may be shorter than the limit, as a cut goes back to a blank. A comma in the next
    // piece shows that the reader still knows it is inside the quote.
    QVERIFY(first.size() <= CommaFieldReader::DefaultFieldLimit);
    QVERIFY(first.startsWith(QStringLiteral("b, b, ")));
    QVERIFY(reader.nextField().contains(u','));
    QVERIFY(document.pos() <= 2 * CommaFieldReader::DefaultFieldLimit + CommaFieldReader::ChunkSize);
}

void TestCommaFieldReader::textAfterQuoteIsSkippedToTheEnd()
{
    // After the closing quote 20 MB of text up to the end are dropped as
    // they are read.
    MadeUpDocument document("\"q\"", "z", 20 * 1024 * 1024);
    // No comma or line end follows the quoted field, so the skipping runs to the end of the
    // document and atEnd() must not promise another field.
    CommaFieldReader reader(document);
    QCOMPARE(reader.nextField(), QStringLiteral("q"));
    QVERIFY(reader.atEnd());
    QCOMPARE(document.pos(), document.size());
}

void TestCommaFieldReader::readErrorEndsTheReading()
{
    MadeUpDocument document({}, "abc,", 1024 * 1024);
    CommaFieldReader reader(document);
    QCOMPARE(reader.nextField(), QStringLiteral("abc"));
    document.failReads = true;
    int fields = 0;
    // The document holds 1048576 / 4 = 262144 fields, so stopping below 100000 shows that the
    // failed read ended the loop, not the end of the document. The bound also keeps a reader that
    // goes on for ever from hanging the test.
    while (!reader.atEnd() && fields < 100000) {
        reader.nextField();
        ++fields;
    }
    QVERIFY(reader.hasError());
    QVERIFY(fields < 100000);
}

QTEST_GUILESS_MAIN(TestCommaFieldReader)
#include "tst_commafieldreader.moc"

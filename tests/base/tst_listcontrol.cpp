/*
 * Checks ListControl as a list of rows in memory, as a selection, as a file on disk and as a Qt
 * model. The file tests put rows or raw bytes into a temporary folder, save or load them, and
 * compare the result as pairs of text and sub text. Each slot named with _data feeds its rows to
 * the slot of the same name without it. The tests share no state: each builds its own lists and
 * folders, so they can run alone or in any order.
 */
#include "base/listcontrol.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vocalia;

namespace {
// A file that can't be opened reads as empty, so compare with bytes that are not empty to prove
// that it exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// A failed QVERIFY returns from this helper alone: the test is marked as failed but its caller
// carries on. The macro's plain return is also why this must be void.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// Icons are not part of the pairs, so the file tests say nothing about them.
QList<std::pair<QString, QString>> rowsOf(const ListControl &list)
{
    QList<std::pair<QString, QString>> rows;
    for (int i = 0; i < list.ItemCount(); ++i)
        rows.append({list.ItemText(i), list.ItemSubText(i)});
    return rows;
}
using Rows = QList<std::pair<QString, QString>>;
} // namespace

class TestListControl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowsStayWhereTheyWerePut()
    {
        ListControl list;
        list.AddItem(QStringLiteral("zed"));
        // Inserting at ItemCount() appends. The last argument is the icon that ItemIcon(1) gives
        // back below.
        list.InsertItem(list.ItemCount(), QStringLiteral("alpha"), QStringLiteral("second"), 0, 1);
        list.AddItem(QStringLiteral("alpha"));
        QCOMPARE(list.ItemCount(), 3);
        QCOMPARE(list.ItemText(0), QStringLiteral("zed"));
        QCOMPARE(list.ItemSubText(1), QStringLiteral("second"));
        QCOMPARE(list.ItemSubText(2), QString());
        QCOMPARE(list.ItemIcon(1), 1);
        // Rows 1 and 2 both read alpha: the first one wins, and case must match.
        QCOMPARE(list.FindItem(QStringLiteral("alpha")), 1);
        QCOMPARE(list.FindItem(QStringLiteral("ALPHA")), -1);
        QCOMPARE(list.FindItem(QStringLiteral("missing"), 1, 0), -1);
        list.SetItemSubText(2, QStringLiteral("150/100/Sam"));
        QCOMPARE(list.ItemSubText(2), QStringLiteral("150/100/Sam"));
        // An index past the end gives an empty text, not a failure.
        QCOMPARE(list.ItemText(99), QString());
        list.ClearItems();
        QCOMPARE(list.ItemCount(), 0);
        QCOMPARE(list.SelectedIndex(), -1);
    }

    void selectionFromCodeRaisesNoClick()
    {
        ListControl list;
        for (const char *name : {"a", "b", "c"})
            list.AddItem(QString::fromLatin1(name));
        QSignalSpy clicks(&list, &ListControl::Click);
        QCOMPARE(list.SelectedCount(), 0);
        QCOMPARE(list.SelectedText(), QString());
        list.SetSelectedIndex(1);
        // Selecting the current row again must neither count it twice nor raise a click.
        list.ItemSelected(1, true);
        QCOMPARE(list.SelectedIndex(), 1);
        QCOMPARE(list.SelectedText(), QStringLiteral("b"));
        QCOMPARE(list.SelectedCount(), 1);
        QCOMPARE(clicks.count(), 0);
        list.ItemSelected(2, true); // one chosen row at a time
        QCOMPARE(list.SelectedCount(), 1);
        QVERIFY(list.IsItemSelected(2));
        // The way a user's choice comes in: it moves the selection as code does, but raises Click
        // once.
        list.UserChoose(0);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(list.SelectedIndex(), 0);
        list.SetSelectedIndex(-1);
        QCOMPARE(list.SelectedCount(), 0);
        list.SetSelectedIndex(7); // beyond the rows: nothing current
        QCOMPARE(list.SelectedIndex(), -1);
    }

    void fileRoundTrip_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::newRow("plain") << Rows{{"LOL", "hahahahah laughing out loud"}, {"*:)", "smile"}};
        // The second row holds a backslash followed by the letter t. Unless the backslash itself
        // is escaped, it would load as a tab.
        QTest::newRow("escapes") << Rows{{"tab\there", "new\nline"}, {"back\\slash\\t", "cr\r\\n"}};
        // An empty row must still take a line of its own, or fewer than three rows would come
        // back.
        QTest::newRow("empty texts") << Rows{{"", ""}, {"a", ""}, {"", "b"}};
        QTest::newRow("non-ASCII") << Rows{{"größe", "日本語 🙂"}};
        // Here the backslash comes right before the separating tab and the line end, and must not
        // swallow either.
        QTest::newRow("trailing backslash") << Rows{{"a\\", "b\\"}};
    }
    void fileRoundTrip()
    {
        QFETCH(Rows, rows);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.imt"));
        ListControl list;
        for (const auto &[text, sub] : rows)
            list.InsertItem(list.ItemCount(), text, sub);
        QVERIFY(list.SaveToFile(path));
        ListControl loaded;
        // Must be gone after loading: LoadFromFile replaces the rows, it does not add to them.
        loaded.AddItem(QStringLiteral("old row"));
        QVERIFY(loaded.LoadFromFile(path));
        QCOMPARE(rowsOf(loaded), rows);
    }

    void fileFormatIsOneEscapedLinePerRow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.imt"));
        ListControl list;
        list.InsertItem(0, QStringLiteral("a\tb"), QStringLiteral("c\\d\ne"));
        list.InsertItem(1, QStringLiteral("BRB"), QStringLiteral("be right back"));
        QVERIFY(list.SaveToFile(path));
        // The tab inside a text is written as a backslash and a t, so the one real tab in a line
        // is the separator. Likewise c\d becomes c\\d, and the line break a backslash and an n.
        // The last row ends with a line end too.
        QCOMPARE(readAll(path), QByteArray("a\\tb\tc\\\\d\\ne\nBRB\tbe right back\n"));
    }

    // Loading succeeds for all of these; damage changes the texts, not the return value.
    void damagedFilesLoadWhatTheyCan_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("CRLF line ends") << QByteArray("a\tb\r\nc\td\r\n") << Rows{{"a", "b"}, {"c", "d"}};
        QTest::newRow("no final line end") << QByteArray("a\tb\nc\td") << Rows{{"a", "b"}, {"c", "d"}};
        QTest::newRow("missing tab") << QByteArray("lonely\nx\ty\n") << Rows{{"lonely", ""}, {"x", "y"}};
        // Only the first tab separates; later ones belong to the sub text.
        QTest::newRow("second tab stays in the translation")
            << QByteArray("a\tb\tc\n") << Rows{{"a", "b\tc"}};
        // An unknown escape such as \q keeps both characters, and a backslash at the end of a
        // field stands for itself.
        QTest::newRow("stray escapes") << QByteArray("a\\q\\\tb\\\n") << Rows{{"a\\q\\", "b\\"}};
        // Each bad byte becomes one replacement character. The lone \xc3 begins a two-byte
        // character, but the tab after it must still separate.
        QTest::newRow("bad UTF-8") << QByteArray("ok\t\xff\xfe\n\xc3\tz\n")
                                   << Rows{{"ok", QString(2, QChar::ReplacementCharacter)},
                                           {QString(QChar::ReplacementCharacter), "z"}};
        // Blank lines are not skipped: each becomes a row with two empty texts.
        QTest::newRow("blank lines") << QByteArray("\n\na\tb\n") << Rows{{"", ""}, {"", ""}, {"a", "b"}};
        // The length is given because the constructor would otherwise stop at the NUL: a, NUL, b,
        // tab, c and line end make 6.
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
        ListControl list;
        QVERIFY(list.LoadFromFile(path));
        QCOMPARE(rowsOf(list), rows);
    }

    // A failed load still clears the list: row x is gone afterwards, so callers can't count on
    // keeping the old rows.
    void unreadableFileLeavesTheListEmpty()
    {
        ListControl list;
        list.AddItem(QStringLiteral("x"));
        QVERIFY(!list.LoadFromFile(QStringLiteral("/nonexistent/folder/d.imt")));
        QCOMPARE(list.ItemCount(), 0);
        QTemporaryDir dir;
        QVERIFY(!list.LoadFromFile(dir.path())); // a folder, not a file
        QCOMPARE(list.ItemCount(), 0);
    }

    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.imt"));
        writeAll(path, QByteArray("keep\tme\n"));
        ListControl list;
        list.AddItem(QStringLiteral("new"));
        // The folder "missing" was never made, so the save has to report failure.
        QVERIFY(!list.SaveToFile(dir.filePath(QStringLiteral("missing/d.imt"))));
        QCOMPARE(readAll(path), QByteArray("keep\tme\n"));
    }

    // Views get the same rows through roles: the text as DisplayRole, the icon number and the sub
    // text through roles of the class's own.
    void modelShowsTheRows()
    {
        ListControl list;
        list.InsertItem(0, QStringLiteral("Bob"), QStringLiteral("150/100/Sam"), 0, 3);
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.data(list.index(0), Qt::DisplayRole).toString(), QStringLiteral("Bob"));
        QCOMPARE(list.data(list.index(0), ListControl::IconRole).toInt(), 3);
        QCOMPARE(list.data(list.index(0), ListControl::SubTextRole).toString(),
                 QStringLiteral("150/100/Sam"));
    }
};

// Runs without a GUI application object, so the tests need no display. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestListControl)
#include "tst_listcontrol.moc"

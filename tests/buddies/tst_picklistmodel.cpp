#include "buddies/picklistmodel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vocalia;

class TestPickListModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowsStayWhereTheyWerePut()
    {
        PickListModel list;
        list.append(QStringLiteral("zed"));
        list.insert(list.count(), QStringLiteral("alpha"), QStringLiteral("second"), 1);
        list.append(QStringLiteral("alpha"));
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.text(0), QStringLiteral("zed"));
        QCOMPARE(list.subText(1), QStringLiteral("second"));
        QCOMPARE(list.subText(2), QString());
        QCOMPARE(list.icon(1), 1);
        QCOMPARE(list.indexOf(QStringLiteral("alpha")), 1);
        QCOMPARE(list.indexOf(QStringLiteral("ALPHA")), -1);
        QCOMPARE(list.indexOf(QStringLiteral("missing")), -1);
        list.setSubText(2, QStringLiteral("150/100/Sam"));
        QCOMPARE(list.subText(2), QStringLiteral("150/100/Sam"));
        QCOMPARE(list.text(99), QString());
        list.clear();
        QCOMPARE(list.count(), 0);
        QCOMPARE(list.currentIndex(), -1);
    }

    // Rows put at given places, then each text looked up: its first row.
    void lookUpFollowsTheRows_data()
    {
        QTest::addColumn<QList<int>>("places");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("appended") << QList<int>{9, 9, 9} << QStringList{"a", "b", "c"}
                                  << QStringList{"a", "b", "c"};
        QTest::newRow("a twin appended stays second")
            << QList<int>{9, 9, 9} << QStringList{"a", "b", "a"} << QStringList{"a", "b", "a"};
        QTest::newRow("put first") << QList<int>{9, 9, 0} << QStringList{"a", "b", "c"}
                                   << QStringList{"c", "a", "b"};
        QTest::newRow("put in the middle")
            << QList<int>{9, 9, 1, 1} << QStringList{"a", "b", "c", "d"} << QStringList{"a", "d", "c", "b"};
        QTest::newRow("a twin put before the first")
            << QList<int>{9, 9, 0} << QStringList{"a", "b", "b"} << QStringList{"b", "a", "b"};
    }
    void lookUpFollowsTheRows()
    {
        QFETCH(QList<int>, places);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, rows);
        PickListModel list;
        list.append(QStringLiteral("gone"));
        list.clear();
        for (qsizetype i = 0; i < places.size(); ++i)
            list.insert(places[i], texts[i]);
        QCOMPARE(list.count(), rows.size());
        for (int row = 0; row < list.count(); ++row) {
            QCOMPARE(list.text(row), rows[row]);
            QCOMPARE(list.indexOf(rows[row]), rows.indexOf(rows[row]));
        }
        QCOMPARE(list.indexOf(QStringLiteral("gone")), -1);
    }

    // The chosen and current row stay on their row when one is put before it.
    void choiceStaysOnItsRow()
    {
        PickListModel list;
        for (const char *name : {"a", "b", "c"})
            list.append(QString::fromLatin1(name));
        list.setCurrentIndex(1);
        list.insert(0, QStringLiteral("first"));
        list.append(QStringLiteral("last"));
        QCOMPARE(list.currentText(), QStringLiteral("b"));
        QVERIFY(list.isSelected(2));
        QCOMPARE(list.selectedCount(), 1);
        QVERIFY(list.data(list.index(2), PickListModel::SelectedRole).toBool());
        QVERIFY(!list.data(list.index(1), PickListModel::SelectedRole).toBool());
        list.setSelected(2, false);
        QCOMPARE(list.selectedCount(), 0);
        QCOMPARE(list.currentIndex(), 2);
    }

    void selectionFromCodeRaisesNoClick()
    {
        PickListModel list;
        for (const char *name : {"a", "b", "c"})
            list.append(QString::fromLatin1(name));
        QSignalSpy clicks(&list, &PickListModel::picked);
        QCOMPARE(list.selectedCount(), 0);
        QCOMPARE(list.currentText(), QString());
        list.setCurrentIndex(1);
        list.setSelected(1, true);
        QCOMPARE(list.currentIndex(), 1);
        QCOMPARE(list.currentText(), QStringLiteral("b"));
        QCOMPARE(list.selectedCount(), 1);
        QCOMPARE(clicks.count(), 0);
        list.setSelected(2, true); // one chosen row at a time
        QCOMPARE(list.selectedCount(), 1);
        QVERIFY(list.isSelected(2));
        list.pick(0);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(list.currentIndex(), 0);
        list.setCurrentIndex(-1);
        QCOMPARE(list.selectedCount(), 0);
        list.setCurrentIndex(7); // beyond the rows: nothing current
        QCOMPARE(list.currentIndex(), -1);
    }

    void modelShowsTheRows()
    {
        PickListModel list;
        list.insert(0, QStringLiteral("Bob"), QStringLiteral("150/100/Sam"), 3);
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.data(list.index(0), Qt::DisplayRole).toString(), QStringLiteral("Bob"));
        QCOMPARE(list.data(list.index(0), PickListModel::IconRole).toInt(), 3);
        QCOMPARE(list.data(list.index(0), PickListModel::SubTextRole).toString(),
                 QStringLiteral("150/100/Sam"));
    }
};

QTEST_GUILESS_MAIN(TestPickListModel)
#include "tst_picklistmodel.moc"

// The History window on the offscreen platform: the messages spoken, the
// search field keeping the rows with every word typed, and Enter speaking
// the chosen one again.
#include "support/programrig.h"
#include "ui/historywindow.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

class TestHistoryWindow : public QObject
{
    Q_OBJECT
private:
    static QStringList column(const QTreeWidget *list, int c)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(c);
        return texts;
    }

private Q_SLOTS:
    void listsSearchesAndSpeaks()
    {
        ProgramRig rig;
        rig.store.values.insert(QStringLiteral("TB"), QStringLiteral("Desktop notifications"));
        Program &p = rig.start();
        p.pollSource();
        for (const auto &[sender, body] :
             {std::pair{"bob", "hello there"}, {"ann", "lunch at noon"}, {"bob", "deployed it"}}) {
            rig.notifications.post(QStringLiteral("Signal"), QString::fromUtf8(sender),
                                   QString::fromUtf8(body), 0);
            p.pollSource();
        }
        HistoryWindow window(p);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *list = window.findChild<QTreeWidget *>(QStringLiteral("lstHistory"));
        auto *search = window.findChild<QLineEdit *>(QStringLiteral("txtSearch"));
        QCOMPARE(column(list, 3), QStringList({"bob", "ann", "bob"}));
        QCOMPARE(column(list, 4), QStringList({"HELLO THERE", "LUNCH AT NOON", "DEPLOYED IT"}));
        QCOMPARE(column(list, 1), QStringList(3, QStringLiteral("Desktop notifications")));
        QCOMPARE(column(list, 2), QStringList(3, QStringLiteral("Signal")));
        // The newest is chosen.
        QCOMPARE(list->currentItem()->text(4), QStringLiteral("DEPLOYED IT"));

        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("BOB"));
        QCOMPARE(column(list, 4), QStringList({"HELLO THERE", "DEPLOYED IT"}));
        list->setCurrentItem(list->topLevelItem(0));
        rig.speech.spoken.clear();
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(rig.speech.spoken, QStringList{"HELLO THERE"});
        QVERIFY(window.isVisible());

        list->setFocus();
        list->setCurrentItem(list->topLevelItem(1));
        QTest::keyClick(list, Qt::Key_Enter);
        QCOMPARE(rig.speech.spoken, QStringList({"HELLO THERE", "DEPLOYED IT"}));
        // Spoken again, not kept twice.
        QCOMPARE(p.messages().history().size(), 3);

        // Spoken meanwhile: listed when the window is listed again; the
        // chosen message stays chosen.
        rig.notifications.post(QStringLiteral("Signal"), QStringLiteral("bob"), QStringLiteral("back again"),
                               0);
        p.pollSource();
        window.refill();
        QCOMPARE(column(list, 4), QStringList({"HELLO THERE", "DEPLOYED IT", "BACK AGAIN"}));
        QCOMPARE(list->currentItem()->text(4), QStringLiteral("DEPLOYED IT"));

        search->clear();
        QTest::keyClicks(search, QStringLiteral("nothing like it"));
        QCOMPARE(list->topLevelItemCount(), 0);
        const qsizetype spokenBefore = rig.speech.spoken.size();
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(rig.speech.spoken.size(), spokenBefore);
    }
};

QTEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"

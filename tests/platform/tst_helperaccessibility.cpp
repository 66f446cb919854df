// The program's side of the accessibility helper against a helper that
// answers garbage: the answer is taken for none (never for a text or a list
// that is not there), the log says why, and a new helper is started that
// answers.
#include "platform/accessibility/helperaccessibility.h"

#include <QtTest>

using vocalia::HelperAccessibility;

class TestHelperAccessibility : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void garbageAnswer_data()
    {
        QTest::addColumn<QByteArray>("garbage");
        QTest::addColumn<bool>("list"); // the items asked for, else the text
        QTest::newRow("text, not an answer") << QByteArray("header") << false;
        QTest::newRow("text cut short") << QByteArray("cut") << false;
        QTest::newRow("items, not an answer") << QByteArray("header") << true;
        QTest::newRow("items cut short") << QByteArray("cut") << true;
    }

    void garbageAnswer()
    {
        QFETCH(QByteArray, garbage);
        QFETCH(bool, list);
        qputenv("VOCALIA_GARBAGE_HELPER", garbage);
        HelperAccessibility helper(300, 64, QStringLiteral(VOCALIA_GARBAGE_HELPER));
        const HelperAccessibility::Id window = helper.windowRoot(1, QStringLiteral("Bob"), QString());
        QVERIFY(window != 0);
        const qint64 first = helper.helperProcess();
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("accessibility helper gave an answer that is not "
                                                            "one; a new one is started")));
        if (list)
            QCOMPARE(helper.listItems(window), std::nullopt);
        else
            QCOMPARE(helper.text(window), std::nullopt);
        QCOMPARE(helper.helperProcess(), 0);

        // The next helper answers; the first one's controls find nothing.
        qputenv("VOCALIA_GARBAGE_HELPER", "good");
        QCOMPARE(helper.text(window), std::nullopt);
        HelperAccessibility::Id again = 0;
        QTRY_VERIFY_WITH_TIMEOUT((again = helper.windowRoot(1, QStringLiteral("Bob"), QString())) != 0,
                                 10000);
        QVERIFY(helper.helperProcess() != first);
        QCOMPARE(helper.text(again), std::optional(QStringLiteral("hello there, a text")));
        QCOMPARE(helper.listItems(again),
                 std::optional(QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    // The helper makes the calls that time out: it is told to write its
    // debug messages while the program writes its own.
    void helperWritesDebugMessagesWithTheProgram()
    {
        qputenv("VOCALIA_GARBAGE_HELPER", "good");
        const auto helperArguments = [] {
            HelperAccessibility helper(300, 64, QStringLiteral(VOCALIA_GARBAGE_HELPER));
            if (helper.windowRoot(1, QStringLiteral("Bob"), QString()) == 0)
                return QByteArrayList();
            QFile command(QStringLiteral("/proc/%1/cmdline").arg(helper.helperProcess()));
            return command.open(QIODevice::ReadOnly) ? command.readAll().split('\0') : QByteArrayList();
        };
        const QByteArrayList quiet = helperArguments();
        QVERIFY2(quiet.contains("--for-process"), quiet.join(' ').constData());
        QVERIFY2(!quiet.contains("--verbose"), quiet.join(' ').constData());
        QLoggingCategory::setFilterRules(QStringLiteral("vocalia.accessibility.debug=true"));
        const QByteArrayList verbose = helperArguments();
        QLoggingCategory::setFilterRules(QString());
        QVERIFY2(verbose.contains("--verbose"), verbose.join(' ').constData());
    }
};

QTEST_GUILESS_MAIN(TestHelperAccessibility)
#include "tst_helperaccessibility.moc"

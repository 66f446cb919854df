// The MSN messenger: the descriptor, and the rules that cut a conversation
// window's text into the messages spoken.
#include "sources/msn/msnsource.h"
#include "sources/windowrulesrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

namespace {

const QString notice =
    QStringLiteral("Never give out your password or credit card number in an instant message conversation.");

} // namespace

class TestMsnSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A window per contact, the buddy list from the messenger's contacts;
    // its text is plain (nothing to trim) in the system's rich edit
    // control, looked for in its windows whichever the system's is. The
    // stored voices are under "M".
    void descriptor()
    {
        const SourceDescriptor &s = MsnSource;
        QCOMPARE(s.caption, u"MSN");
        QCOMPARE(s.letter, u"M");
        QCOMPARE(s.buddies, BuddyListFill::MessengerContacts);
        QCOMPARE(s.fillTag, u"wMicro");
        QCOMPARE(s.unfilled.size(), 1);
        QVERIFY(s.windows);
        QCOMPARE(s.windows->windowClass, s.readerKind);
        QCOMPARE(s.windows->windowClass, u"IMWindowClass");
        QVERIFY(s.windows->textClass.isEmpty());
        QVERIFY(s.windows->senderBeforeConversation);
        QVERIFY(!s.windows->trim);
        QCOMPARE(s.controls.size(), 2);
        for (const HeldControl &control : s.controls) {
            QVERIFY(control.controlClass.startsWith(u"RichEdit20"));
            QCOMPARE(control.windowClasses.front(), s.windows->windowClass);
        }
    }

    // The sender's line and the message line go together.
    void splits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("line pairing") << "Bob says:\r\nhi there\r\nMe says:\r\nok\r\n"
                                      << "Bob" << QStringList{"hi there"};
        QTest::newRow("two messages") << "Bob says:\r\nhi\r\nBob says:\r\nyou there?\r\n"
                                      << "Bob" << QStringList{"hi", "you there?"};
        QTest::newRow("three-line message slips the pairing")
            << "Bob says:\r\nline1\r\nline2\r\nBob says:\r\nnext\r\n"
            << "Bob" << QStringList{"line1"};
        QTest::newRow("notice only") << notice + "\r\n"
                                     << "Bob" << QStringList{};
        QTest::newRow("notice and six characters dropped")
            << "old\r\n" + notice + "\r\n\r\n\r\nBob says:\r\nhi\r\n"
            << "Bob" << QStringList{"hi"};
        QTest::newRow("notice drops part of the next line") << notice + "\r\nBob says:\r\nhi\r\n"
                                                            << "Bob" << QStringList{};
        QTest::newRow("leading line break dropped") << "\r\nBob says:\r\nhi\r\n"
                                                    << "Bob" << QStringList{"hi"};
        QTest::newRow("status cut after ') :'") << "Bob (Busy) : hey\r\nthere\r\n"
                                                << "Bob" << QStringList{"y there"};
        QTest::newRow("dash when no colon") << "Bob xy - hi\r\n"
                                            << "Bob" << QStringList{"hi"};
        QTest::newRow("neither colon nor dash") << "Bob xxx hi \r\n"
                                                << "Bob" << QStringList{"xx hi  "};
        QTest::newRow("says replaced ignoring case") << "Bob (Away) : ab: x Says: y\r\n"
                                                     << "Bob" << QStringList{"x : y"};
        QTest::newRow("sender letter case counts") << "bob says:\r\nhi\r\n"
                                                   << "Bob" << QStringList{};
        QTest::newRow("no line break") << "Bob says: hi"
                                       << "Bob" << QStringList{"hi"};
        QTest::newRow("empty") << ""
                               << "Bob" << QStringList{};
    }
    void splits()
    {
        QFETCH(QString, text);
        QFETCH(QString, sender);
        WindowRulesRig rig(*MsnSource.windows);
        QTEST(rig.split(text, sender, QString(), 0), "pieces");
        // The text is cut without letting events run.
        QCOMPARE(rig.pump.calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestMsnSource)
#include "tst_msnsource.moc"

// The AOL client's instant messages: the descriptor, and the rules that cut
// a conversation window's HTML into the messages spoken.
#include "sources/aolim/aolimsource.h"
#include "sources/windowrulesrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

class TestAolImSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A window per buddy whose title names the buddy; the buddy list comes
    // from the client's buddy list window, the stored voices are under "A".
    void descriptor()
    {
        const SourceDescriptor &s = AolImSource;
        QCOMPARE(s.caption, u"AOL IM");
        QCOMPARE(s.letter, u"A");
        QCOMPARE(s.reading, Reading::ConversationWindows);
        QCOMPARE(s.buddies, BuddyListFill::AolBuddyList);
        QCOMPARE(s.fillTag, u"wAOL");
        QVERIFY(s.buddyListNames && s.findOwnName);
        QCOMPARE(s.unfilled.size(), 2);
        QVERIFY(s.windows);
        QCOMPARE(s.windows->windowClass, s.readerKind);
        QCOMPARE(s.windows->windowClass, u"AIM_IMessage");
        QVERIFY(s.windows->roomSender.isEmpty());
        QVERIFY(s.windows->trim && s.windows->split);
        // Its conversation control is looked for in its own windows.
        const auto control = std::find_if(s.controls.begin(), s.controls.end(), [&s](const HeldControl &c) {
            return c.controlClass == s.windows->textClass;
        });
        QVERIFY(control != s.controls.end());
        QCOMPARE(control->windowClasses.front(), s.windows->windowClass);
    }

    void trims_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasMarker");
        QTest::addColumn<QString>("expected");
        QTest::newRow("closing tags go")
            << "<HTML><BODY>Bob: <B>hi</B></FONT></BODY></HTML>" << true << "<HTML><BODY>Bob: <B>hi";
        QTest::newRow("ends with text")
            << "hi <B>x</B> there</FONT></BODY></HTML>" << true << "hi <B>x</B> there";
        QTest::newRow("no end marker") << "<HTML><BODY>Bob: hi" << false << "";
        QTest::newRow("chat marker is not the message marker")
            << "<HTML><BODY>Bob: hi</BODY></HTML>" << false << "";
        QTest::newRow("only the marker") << "</FONT></BODY></HTML>" << true << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void trims()
    {
        QFETCH(QString, text);
        QFETCH(bool, hasMarker);
        QFETCH(QString, expected);
        WindowRulesRig rig(*AolImSource.windows);
        const std::optional<QString> trimmed = rig.trim(text);
        QCOMPARE(trimmed.has_value(), hasMarker);
        if (hasMarker)
            QCOMPARE(*trimmed, expected);
        // Events run once after trimming, never without an end marker.
        // Cutting the tags is linear and lets no events run.
        QCOMPARE(rig.pump.calls, 0);
    }

    void splits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("own");
        QTest::addColumn<int>("announce");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("own line and empty rest") << "<B>Bob</B>: hi<BR><B>me2</B>: yo<BR>"
                                                 << "Bob"
                                                 << "me2" << 0 << QStringList{"hi", ""};
        QTest::newRow("own line in any case") << "Bob: hi<BR>ME2: yo"
                                              << "Bob"
                                              << "Me2" << 0 << QStringList{"hi"};
        QTest::newRow("empty own name drops lines with a colon") << "Bob: hi<BR>hello there"
                                                                 << "Bob"
                                                                 << "" << 0 << QStringList{"o there"};
        QTest::newRow("own name must be followed by a colon") << "Bob: me2 is here"
                                                              << "Bob"
                                                              << "me2" << 0 << QStringList{"me2 is here"};
        QTest::newRow("sender label found inside the line") << "<B>12:01 Bob</B>: hi: there"
                                                            << "Bob"
                                                            << "me2" << 0 << QStringList{"hi: there"};
        QTest::newRow("without sender label cuts its length") << "Robert: hi"
                                                              << "Bob"
                                                              << "me2" << 0 << QStringList{"rt: hi"};
        QTest::newRow("announcement in a one-to-one window kept")
            << "Bob has left the room."
            << "Bob"
            << "me2" << 1 << QStringList{"Bob has left the room."};
        QTest::newRow("announcement in a one-to-one window dropped") << "Bob has left the room.<BR>Bob: bye"
                                                                     << "Bob"
                                                                     << "me2" << 0 << QStringList{"bye"};
        QTest::newRow("<br> in lower case is no line break") << "Bob: a<br>Bob: b"
                                                             << "Bob"
                                                             << "me2" << 0 << QStringList{"aBob: b"};
        QTest::newRow("markup stripped per line") << "<B>Bob</B>: <I>hi</I> <U>you</U><BR>"
                                                  << "Bob"
                                                  << "x" << 0 << QStringList{"hi you", ""};
        QTest::newRow("empty text gives an empty piece") << ""
                                                         << "Bob"
                                                         << "me2" << 0 << QStringList{""};
    }
    void splits()
    {
        QFETCH(QString, text);
        QFETCH(QString, sender);
        QFETCH(QString, own);
        QFETCH(int, announce);
        WindowRulesRig rig(*AolImSource.windows);
        QTEST(rig.split(text, sender, own, announce), "pieces");
    }

    void noEventsRunWhileTheLinesAreSplit()
    {
        WindowRulesRig rig(*AolImSource.windows);
        rig.split(QStringLiteral("Bob: a<BR>Bob: b<BR>Bob: c"), QStringLiteral("Bob"), QStringLiteral("me"),
                  0);
        QCOMPARE(rig.pump.calls, 0);
    }

    void stopLeavesMarkupInTheLines()
    {
        WindowRulesRig rig(*AolImSource.windows);
        rig.state.stopRequested = true;
        QCOMPARE(
            rig.split(QStringLiteral("<B>Bob</B>: hi<BR>x"), QStringLiteral("Bob"), QStringLiteral("me"), 0),
            QStringList({QStringLiteral("ob</B>: hi<BR>"), QStringLiteral("")}));
    }
};

QTEST_GUILESS_MAIN(TestAolImSource)
#include "tst_aolimsource.moc"

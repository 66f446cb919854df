// What hostile or odd windows hand the reader: long titles, conversations
// of megabytes, any character in a sender's name, windows that vanish or
// change under a pass, and hundreds of senders.
#include "monitor/windowreader.h"
#include "readerrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

class TestBadWindowInput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Bad input

    void longTitlesAreCutAt255Characters_data()
    {
        QTest::addColumn<int>("markerAt");
        QTest::addColumn<bool>("read");
        QTest::newRow("marker ends at 255") << 255 - 17 << true;
        QTest::newRow("marker cut off") << 255 - 16 << false;
    }
    void longTitlesAreCutAt255Characters()
    {
        QFETCH(int, markerAt);
        QFETCH(bool, read);
        ReaderRig rig(ClientKind::AolIm);
        Program &p = rig.begin();
        const QString sender = QString(markerAt - 1, QLatin1Char('x'));
        Conversation c = rig.open(sender);
        rig.desktop.setTitle(c.window, sender + QStringLiteral(" - Instant Message and more words after it"));
        rig.say(c, sender, QStringLiteral("one"));
        rig.pass();
        rig.say(c, sender, QStringLiteral("two"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, read ? QStringList{"TWO"} : QStringList());
        QCOMPARE(p.buddyList.indexOf(sender) >= 0, read);
    }

    void conversationOfSeveralMegabytes_data() { addKinds(); }
    void conversationOfSeveralMegabytes()
    {
        QFETCH(ClientKind, kind);
        ReaderRig rig(kind);
        rig.begin();
        Conversation c = rig.open(Bob);
        for (int i = 0; i < 100000; ++i)
            c.lines << (kind == ClientKind::Msn
                            ? QStringLiteral("Bob says:\r\nline %1 of a long talk\r\n").arg(i)
                            : QStringLiteral("<B>Ann</B>: line %1 of a long talk").arg(i));
        rig.say(c, Bob, QStringLiteral("old"));
        QVERIFY(rig.desktop.textOf(c.control).size() > 3'000'000);
        rig.pass();
        rig.say(c, Bob, QStringLiteral("new"));
        rig.pass();
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"NEW"});
    }

    void senderWithEverySpecialCharacter_data()
    {
        QTest::addColumn<ClientKind>("kind");
        QTest::newRow("AOL IM") << ClientKind::AolIm;
        QTest::newRow("MSN") << ClientKind::Msn;
    }
    void senderWithEverySpecialCharacter()
    {
        QFETCH(ClientKind, kind);
        const QString odd = QStringLiteral(" b/o\\b=;#%[x]{y}^~'\"!?*$&|@`,.é日 ");
        const QString trimmed = odd.trimmed();
        ReaderRig rig(kind, {trimmed});
        rig.store.values.insert(rig.storedKeyFor(trimmed), QStringLiteral("150/60/German"));
        Program &p = rig.begin();
        QCOMPARE(p.buddyList.text(0), trimmed);
        Conversation c = rig.open(odd);
        rig.say(c, trimmed, QStringLiteral("one"));
        rig.pass();
        rig.say(c, trimmed, QStringLiteral("two"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"TWO"});
        QCOMPARE(rig.speech.spokenVoices, QList<int>{3});
        QCOMPARE(p.buddyList.count(), 1);
    }

    // A window that goes away in the middle of a pass is skipped; the rest
    // is read on the next pass and nothing is spoken twice.
    void windowVanishesBetweenTwoCalls_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("spoken");
        QTest::newRow("before its title") << "windowTitle" << QStringList{"FROM ANN"};
        QTest::newRow("before its control") << "findChildWindow" << QStringList{"FROM ANN"};
        QTest::newRow("between length and text") << "text" << QStringList{"FROM ANN"};
        QTest::newRow("after it was read") << "nextWindow" << QStringList{"FROM BOB", "FROM ANN"};
    }
    void windowVanishesBetweenTwoCalls()
    {
        QFETCH(QString, call);
        QFETCH(QStringList, spoken);
        ReaderRig rig(ClientKind::AolIm);
        rig.begin();
        Conversation bob = rig.open(Bob);
        Conversation ann = rig.open(Ann);
        rig.say(bob, Bob, QStringLiteral("hello"));
        rig.say(ann, Ann, QStringLiteral("hello"));
        rig.pass();
        rig.say(bob, Bob, QStringLiteral("from bob"));
        rig.say(ann, Ann, QStringLiteral("from ann"));
        rig.desktop.onCall = [&](const QString &c, WindowHandle w) {
            if (c == call && (w == bob.window || w == bob.control) && rig.desktop.exists(bob.window))
                rig.desktop.close(bob.window);
        };
        rig.pass();
        rig.desktop.onCall = nullptr;
        rig.pass();
        rig.pass();
        QCOMPARE(rig.speech.spoken, spoken);
    }

    void textChangesUnderThePass_data() { addKinds(); }
    void textChangesUnderThePass()
    {
        QFETCH(ClientKind, kind);
        ReaderRig rig(kind);
        rig.begin();
        Conversation c = rig.open(Bob);
        rig.say(c, Bob, QStringLiteral("one"));
        rig.pass();
        bool changed = false;
        rig.desktop.onCall = [&](const QString &call, WindowHandle) {
            if (call == QLatin1String("text") && !changed) {
                changed = true;
                rig.say(c, Bob, QStringLiteral("three"));
            }
        };
        rig.say(c, Bob, QStringLiteral("two"));
        for (int i = 0; i < 3; ++i)
            rig.pass();
        rig.desktop.onCall = nullptr;
        QVERIFY(changed);
        QCOMPARE(rig.speech.spoken.join(u' '), QStringLiteral("TWO THREE"));
    }

    // Every row has a profile, the 257th on as well as a newcomer after 300.
    void threeHundredSenders()
    {
        QStringList buddies;
        for (int i = 0; i < 300; ++i)
            buddies << QStringLiteral("buddy%1").arg(i);
        ReaderRig rig(ClientKind::AolIm, buddies);
        Program &p = rig.begin();
        QCOMPARE(p.buddyList.count(), 300);
        QList<Conversation> windows;
        for (const int i : {10, 255, 256, 299})
            windows << rig.open(buddies[i]);
        windows << rig.open(QStringLiteral("newcomer"));
        const QStringList senders{"buddy10", "buddy255", "buddy256", "buddy299", "newcomer"};
        for (int i = 0; i < windows.size(); ++i)
            rig.say(windows[i], senders[i], QStringLiteral("hello"));
        rig.pass();
        for (int i = 0; i < windows.size(); ++i)
            rig.say(windows[i], senders[i], QStringLiteral("news from ") + senders[i]);
        rig.pass();
        QCOMPARE(rig.speech.spoken,
                 QStringList({"NEWS FROM BUDDY10", "NEWS FROM BUDDY255", "NEWS FROM BUDDY256",
                              "NEWS FROM BUDDY299", "NEWS FROM NEWCOMER"}));
        QCOMPARE(p.buddyList.indexOf(QStringLiteral("newcomer")), 300);

        // Choosing, muting and moving a slider for such a row keep to it.
        p.buddyList.pick(299);
        p.toggleMute();
        QVERIFY(p.voices().muteDown());
        p.speedSlider().userMove(300);
        p.speedSlider().userClick();
        QVERIFY(rig.prompts.messages.isEmpty());
        QCOMPARE(p.voices().rowProfile(299)->speed, 300);
        QVERIFY(!p.applySenderVoice(QStringLiteral("buddy299")));
        QVERIFY(p.applySenderVoice(QStringLiteral("buddy256")));
    }
};

QTEST_MAIN(TestBadWindowInput)
#include "tst_badwindowinput.moc"

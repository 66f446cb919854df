// Whose voice speaks what the window reader finds: senders joining the
// buddy list, stored voices, muted senders, a stop while pieces are spoken,
// and what each piece becomes before it is spoken.
#include "monitor/windowreader.h"
#include "readerrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

class TestWindowSenders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Senders and voices

    void newSenderIsAppendedWithItsPicture_data()
    {
        QTest::addColumn<ClientKind>("kind");
        QTest::addColumn<int>("picture");
        QTest::newRow("AOL IM") << ClientKind::AolIm << 1;
        QTest::newRow("MSN") << ClientKind::Msn << 3;
    }
    void newSenderIsAppendedWithItsPicture()
    {
        QFETCH(ClientKind, kind);
        QFETCH(int, picture);
        ReaderRig rig(kind);
        // A profile stored for that name is not loaded for a row the reader adds.
        rig.store.values.insert(rig.storedKeyFor(QStringLiteral("Zed")), QStringLiteral("100/10/German"));
        Program &p = rig.begin();
        rig.speech.setCurrentVoice(2);
        Conversation c = rig.open(QStringLiteral("Zed"));
        rig.say(c, QStringLiteral("Zed"), QStringLiteral("hi"));
        rig.pass();
        const int row = p.buddyList.indexOf(QStringLiteral("Zed"));
        QCOMPARE(row, 2);
        QCOMPARE(p.buddyList.icon(row), picture);
        QCOMPARE(p.voices().rowProfile(row)->voiceNumber, QString());

        rig.say(c, QStringLiteral("Zed"), QStringLiteral("there"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"THERE"});
        QCOMPARE(rig.speech.spokenVoices, QList<int>{2});
        QCOMPARE(p.buddyList.currentIndex(), row);
        QCOMPARE(p.buddyList.count(), 3);
    }

    void sendersSpeakInTheirStoredVoices_data() { addKinds(); }
    void sendersSpeakInTheirStoredVoices()
    {
        QFETCH(ClientKind, kind);
        ReaderRig rig(kind);
        rig.store.values.insert(rig.storedKeyFor(Bob), QStringLiteral("150/60/German"));
        Program &p = rig.begin();
        Conversation c = rig.open(Bob);
        rig.say(c, Bob, QStringLiteral("one"));
        rig.pass();
        // The user's own voice and sliders are on the engine meanwhile.
        p.voiceList.pick(0);
        rig.speech.calls.clear();
        rig.say(c, Bob, QStringLiteral("two"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"TWO"});
        QCOMPARE(rig.speech.spokenVoices, QList<int>{3});
        QCOMPARE(rig.speech.calls.mid(0, 3),
                 QStringList({"setCurrentVoice 3", "setSpeechSpeed 150", "setSpeechPitch 60"}));
        QCOMPARE(p.buddyList.currentText(), rig.row(Bob));
    }

    void mutedSenderIsDropped_data()
    {
        QTest::addColumn<ClientKind>("kind");
        QTest::newRow("AOL IM") << ClientKind::AolIm;
        QTest::newRow("MSN") << ClientKind::Msn;
    }
    void mutedSenderIsDropped()
    {
        QFETCH(ClientKind, kind);
        ReaderRig rig(kind);
        rig.store.values.insert(rig.storedKeyFor(Ann), QStringLiteral("150/60/German"));
        Program &p = rig.begin();
        Conversation bob = rig.open(Bob);
        Conversation ann = rig.open(Ann);
        rig.say(bob, Bob, QStringLiteral("hello"));
        rig.say(ann, Ann, QStringLiteral("hello"));
        rig.pass();

        p.buddyList.pick(p.buddyList.indexOf(Bob));
        p.toggleMute();
        p.buddyList.setCurrentIndex(-1);
        rig.say(bob, Bob, QStringLiteral("from bob"));
        rig.say(ann, Ann, QStringLiteral("from ann"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"FROM ANN"});
        QCOMPARE(rig.speech.spokenVoices, QList<int>{3});
        QCOMPARE(p.buddyList.currentText(), Ann);

        // Bob's text was remembered while muted: unmuting speaks only what follows.
        p.buddyList.pick(p.buddyList.indexOf(Bob));
        p.toggleMute();
        rig.pass();
        rig.say(bob, Bob, QStringLiteral("again"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList({"FROM ANN", "AGAIN"}));
    }

    void twoChatRoomsShareProfileZero()
    {
        ReaderRig rig(ClientKind::AolChat);
        rig.begin();
        Conversation lobby = rig.open(QStringLiteral("Lobby"));
        Conversation den = rig.open(QStringLiteral("Den"));
        rig.clients.say(lobby, Ann, QStringLiteral("in the lobby"));
        rig.clients.say(den, Bob, QStringLiteral("in the den"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"IN THE DEN"});
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList({"IN THE DEN", "IN THE LOBBY", "IN THE DEN"}));
    }

    void stopWhileIdleHoldsTheReaderUntilSomethingIsSpoken()
    {
        ReaderRig rig(ClientKind::AolIm);
        Program &p = rig.begin();
        Conversation c = rig.open(Bob);
        rig.say(c, Bob, QStringLiteral("one"));
        rig.pass();
        p.stopSpeaking();
        rig.say(c, Bob, QStringLiteral("two"));
        rig.say(c, Bob, QStringLiteral("three"));
        int reads = 0;
        rig.desktop.onCall = [&](const QString &call, WindowHandle) {
            reads += call == QLatin1String("windowTitle");
        };
        for (int i = 0; i < 3; ++i)
            rig.pass();
        QCOMPARE(reads, 0);
        QVERIFY(rig.speech.spoken.isEmpty());

        p.speechQueue().enqueue(plainUtterance(QStringLiteral("something else")), [](bool) {});
        QVERIFY(rig.drainSpeech());
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList({"something else", "TWO", "THREE"}));
    }

    void stopDuringPiecesEndsTheWindowAndTheWalk()
    {
        ReaderRig rig(ClientKind::AolIm);
        Program &p = rig.begin();
        Conversation bob = rig.open(Bob);
        Conversation ann = rig.open(Ann);
        rig.say(bob, Bob, QStringLiteral("hello"));
        rig.say(ann, Ann, QStringLiteral("hello"));
        rig.pass();
        rig.say(bob, Bob, QStringLiteral("one"));
        rig.say(bob, Bob, QStringLiteral("two"));
        rig.say(ann, Ann, QStringLiteral("three"));
        rig.speech.readsUntilDone = 0; // talks until stopped
        p.pollSource();
        QCOMPARE(rig.speech.spoken, QStringList{"ONE"});
        // Stop while the first is spoken: nothing queued before it is said.
        p.stopSpeaking();
        QVERIFY(rig.drainSpeech());
        QCOMPARE(rig.speech.spoken, QStringList{"ONE"});
        QVERIFY(p.state().stopRequested);
        // And the next pass rests until something is spoken again.
        rig.say(ann, Ann, QStringLiteral("four"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"ONE"});
    }

    // Each piece: markup out, spaces trimmed, profile shorthand, the
    // translation dictionary, the acronyms when on, markup out again.
    void piecesAreRewrittenBeforeTheyAreSpoken_data()
    {
        QTest::addColumn<QString>("acronyms");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("acronyms on") << "1"
                                     << "so <I>lol</I>   im 23/m/ca"
                                     << "SO laughing out loud IM 23 YEAR OLD MALE FROM CALIFORNIA";
        QTest::newRow("acronyms off") << "0"
                                      << "so <I>lol</I>   im 23/m/ca"
                                      << "SO LOL IM 23 YEAR OLD MALE FROM CALIFORNIA";
        QTest::newRow("translation") << "0"
                                     << "  say hello there  "
                                     << "SAY AHOY THERE";
        QTest::newRow("markup made by the dictionary goes") << "0"
                                                            << "a bold move"
                                                            << "A STRONG MOVE";
        QTest::newRow("link") << "0"
                              << "see <A HREF=\"http://x\">this</A>"
                              << "SEE THIS";
    }
    void piecesAreRewrittenBeforeTheyAreSpoken()
    {
        QFETCH(QString, acronyms);
        QFETCH(QString, message);
        QFETCH(QString, spoken);
        ReaderRig rig(ClientKind::AolIm);
        rig.store.values.insert(QStringLiteral("Acronyms"), acronyms);
        Program &p = rig.begin();
        p.acronyms.append({QStringLiteral("LOL"), QStringLiteral("laughing out loud")});
        p.translations.append({QStringLiteral("HELLO"), QStringLiteral("AHOY")});
        p.translations.append({QStringLiteral("BOLD"), QStringLiteral("<b>STRONG</b>")});
        Conversation c = rig.open(Bob);
        rig.say(c, Bob, QStringLiteral("first"));
        rig.pass();
        rig.say(c, Bob, message);
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{spoken});
    }

    void ownLinesAndAnnouncements_data()
    {
        QTest::addColumn<ClientKind>("kind");
        QTest::addColumn<QString>("announce");
        QTest::addColumn<QStringList>("spoken");
        QTest::newRow("one-to-one") << ClientKind::AolIm << "0" << QStringList{"HI"};
        QTest::newRow("chat, announcements off") << ClientKind::AolChat << "0" << QStringList{"YO", "HI"};
        QTest::newRow("chat, announcements on")
            << ClientKind::AolChat << "1" << QStringList{"YO", "JOE HAS ENTERED THE ROOM.", "HI"};
    }
    void ownLinesAndAnnouncements()
    {
        QFETCH(ClientKind, kind);
        QFETCH(QString, announce);
        QFETCH(QStringList, spoken);
        ReaderRig rig(kind);
        rig.store.values.insert(QStringLiteral("Announce"), announce);
        Program &p = rig.begin();
        QCOMPARE(p.state().myScreenName, kind == ClientKind::AolIm ? QStringLiteral("me2") : QString());
        Conversation c = rig.open(Bob);
        rig.say(c, Bob, QStringLiteral("first"));
        rig.pass();
        rig.clients.say(c, QStringLiteral("me2"), QStringLiteral("yo"));
        rig.clients.show(c, QStringLiteral("<FONT>Joe has entered the room.</FONT>"));
        rig.say(c, Bob, QStringLiteral("hi"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, spoken);
    }
};

QTEST_MAIN(TestWindowSenders)
#include "tst_windowsenders.moc"

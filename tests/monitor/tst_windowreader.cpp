// The poll loop and the window reader on an in-memory desktop: which windows
// are read, what counts as new, whose voice speaks it, and what is dropped.
#include "monitor/windowreader.h"
#include "support/chatclients.h"
#include "support/programrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

Q_DECLARE_METATYPE(vocalia::test::ClientKind)

namespace {

const QString Bob = QStringLiteral("Bob");
const QString Ann = QStringLiteral("Ann");

// A program reading one client, with Bob and Ann listed (in AOL's buddy
// list window, whose title gives the own screen name me2, or as MSN
// contacts). begin() starts the program on that source.
struct ReaderRig : ProgramRig
{
    ClientKind kind;
    ChatClients clients{desktop};

    explicit ReaderRig(ClientKind k, const QStringList &buddies = {Bob, Ann}) : kind(k)
    {
        if (k == ClientKind::AolIm)
            clients.openAolBuddyList(QStringLiteral("me2"),
                                     QStringList{QStringLiteral("Buddies (2/2)")} + buddies);
        desktop.messengerRunning = k == ClientKind::Msn;
        desktop.contacts = buddies;
        store.values.insert(QStringLiteral("TB"), ChatClients::sourceFor(k));
    }
    Program &begin()
    {
        Program &p = start();
        p.state().richEditClass = QStringLiteral("RichEdit20W");
        return p;
    }
    // The window's name: the sender, or for a chat the room.
    Conversation open(const QString &name) { return clients.open(kind, name); }
    // Who a message in the window comes from: the sender, or someone in the room.
    QString speaker(const QString &sender) const { return kind == ClientKind::AolChat ? Ann : sender; }
    void say(Conversation &c, const QString &sender, const QString &text)
    {
        clients.say(c, speaker(sender), text);
    }
    // The buddy row whose profile a window's sender uses.
    QString row(const QString &sender) const
    {
        return kind == ClientKind::AolChat ? QStringLiteral("AOL Chat Room") : sender;
    }
    QString storedKeyFor(const QString &sender) const
    {
        static const QMap<ClientKind, QString> letters{
            {ClientKind::AolIm, "A"}, {ClientKind::AolChat, "C"}, {ClientKind::Msn, "M"}};
        return QStringLiteral("BuddyVoice^") + letters[kind] + QLatin1Char('^') + row(sender);
    }
    BuddyProfile &profileOf(const QString &sender)
    {
        return *program->voices().rowProfile(program->buddyList.indexOf(row(sender)));
    }
    void pass() { program->pollSource(); }
};

void addKinds()
{
    QTest::addColumn<ClientKind>("kind");
    QTest::newRow("AOL IM") << ClientKind::AolIm;
    QTest::newRow("AOL chat") << ClientKind::AolChat;
    QTest::newRow("MSN") << ClientKind::Msn;
}

} // namespace

class TestWindowReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Poll loop

    void readerKindFollowsTheCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("kind");
        QTest::newRow("AOL IM") << "AOL IM"
                                << "AIM_IMessage";
        QTest::newRow("AOL chat") << "AOL IM - Chat"
                                  << "AIM_ChatWnd";
        QTest::newRow("MSN") << "MSN"
                             << "IMWindowClass";
        QTest::newRow("clipboard") << "ClipBoard"
                                   << "ClipBoard";
        QTest::newRow("before a source is chosen") << "IM Program"
                                                   << "";
        QTest::newRow("letter case counts") << "msn"
                                            << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void readerKindFollowsTheCaption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, kind);
        QCOMPARE(monitor::readerKindFor(caption), kind);
    }

    void ticksBeforeASourceIsChosenReadNothing()
    {
        ProgramRig rig;
        ChatClients clients(rig.desktop);
        Conversation c = clients.open(ClientKind::AolIm, Bob);
        clients.say(c, Bob, QStringLiteral("hi"));
        rig.clipboard.heldText = QStringLiteral("copied");
        QCOMPARE(rig.program->sourceName(), QStringLiteral("IM Program"));
        rig.program->pollSource();
        QCOMPARE(rig.desktop.windowCalls, 0);
        QCOMPARE(rig.clipboard.reads, 0);
        QVERIFY(rig.speech.spoken.isEmpty());
    }

    void sourceChosenFromTheMenuIsReadOnTheNextTick()
    {
        ReaderRig rig(ClientKind::AolChat);
        rig.store.values.remove(QStringLiteral("TB"));
        Program &p = rig.begin();
        QCOMPARE(p.sourceName(), QStringLiteral("ClipBoard"));
        Conversation room = rig.open(QStringLiteral("Lobby"));
        rig.say(room, Bob, QStringLiteral("first"));
        rig.pass();
        QCOMPARE(rig.desktop.windowCalls, 0);

        p.chooseSource(QStringLiteral("AOL IM - Chat"));
        const int clipboardReads = rig.clipboard.reads;
        rig.pass();
        rig.say(room, Bob, QStringLiteral("second"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"SECOND"});
        QCOMPARE(rig.clipboard.reads, clipboardReads);
    }

    void pollTimerTicksRunThePoll()
    {
        ProgramRig rig;
        Program &p = rig.start();
        QVERIFY(!p.pollTimer().isActive());
        p.setPollInterval(1);
        p.startPolling();
        QVERIFY(p.pollTimer().isActive());
        QTRY_VERIFY(rig.clipboard.reads > 0);
        p.stopPolling();
    }

    // A tick that arrives while a pass lets events run finds the reader busy
    // and reads nothing.
    void tickDuringAPassIsDropped()
    {
        ReaderRig rig(ClientKind::AolIm);
        Program &p = rig.begin();
        Conversation c = rig.open(Bob);
        rig.say(c, Bob, QStringLiteral("one"));
        rig.pass();
        rig.say(c, Bob, QStringLiteral("two"));
        int nestedTicks = 0;
        int callsDuringNestedTicks = 0;
        rig.pump.onCall = [&](int) {
            QVERIFY(p.state().readerBusy);
            const int before = rig.desktop.windowCalls;
            p.pollSource();
            ++nestedTicks;
            callsDuringNestedTicks += rig.desktop.windowCalls - before;
        };
        rig.pass();
        rig.pump.onCall = nullptr;
        QVERIFY(nestedTicks > 0);
        QCOMPARE(callsDuringNestedTicks, 0);
        QCOMPARE(rig.speech.spoken, QStringList{"TWO"});
        QVERIFY(!p.state().readerBusy);
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"TWO"});
    }

    // What counts as new

    void firstSightingIsRememberedNotSpoken_data() { addKinds(); }
    void firstSightingIsRememberedNotSpoken()
    {
        QFETCH(ClientKind, kind);
        ReaderRig rig(kind);
        Conversation c = rig.open(Bob);
        rig.say(c, Bob, QStringLiteral("said before the start"));
        Program &p = rig.begin();
        p.buddyList.setCurrentIndex(-1);
        rig.pass();
        QVERIFY(rig.speech.spoken.isEmpty());
        QVERIFY(!rig.profileOf(Bob).lastText.isEmpty());
        // Remembering moves nothing: no row is chosen, the engine is untouched.
        QCOMPARE(p.buddyList.currentIndex(), -1);
        QVERIFY(rig.speech.calls.isEmpty());

        rig.say(c, Bob, QStringLiteral("said after it"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"SAID AFTER IT"});
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"SAID AFTER IT"});

        // Switching the source forgets what was read: shown again, not spoken.
        p.switchSource(ChatClients::sourceFor(kind), 0);
        rig.pass();
        rig.say(c, Bob, QStringLiteral("last"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList({"SAID AFTER IT", "LAST"}));
    }

    // A window that opens empty has been seen: its first message is new.
    void windowFirstSeenEmptySpeaksItsFirstMessage_data() { addKinds(); }
    void windowFirstSeenEmptySpeaksItsFirstMessage()
    {
        QFETCH(ClientKind, kind);
        ReaderRig rig(kind);
        Program &p = rig.begin();
        Conversation c = rig.open(Bob);
        rig.pass();
        rig.pass();
        QVERIFY(rig.speech.spoken.isEmpty());
        rig.say(c, Bob, QStringLiteral("first words"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"FIRST WORDS"});

        // After a source switch an empty window is once more only seen. (Two
        // chat rooms share one profile, and so speak each other's text.)
        if (kind == ClientKind::AolChat)
            return;
        p.switchSource(ChatClients::sourceFor(kind), 0);
        Conversation other = rig.open(Ann);
        rig.pass();
        rig.say(other, Ann, QStringLiteral("hello"));
        rig.pass();
        QCOMPARE(rig.speech.spoken.last(), QStringLiteral("HELLO"));
    }

    void clearedHistoryIsSpokenAgainOnce_data() { addKinds(); }
    void clearedHistoryIsSpokenAgainOnce()
    {
        QFETCH(ClientKind, kind);
        ReaderRig rig(kind);
        rig.begin();
        Conversation c = rig.open(Bob);
        rig.say(c, Bob, QStringLiteral("one"));
        rig.pass();
        rig.say(c, Bob, QStringLiteral("two"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"TWO"});

        // The client drops its oldest line.
        c.lines.removeFirst();
        rig.say(c, Bob, QStringLiteral("three"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList({"TWO", "TWO", "THREE"}));
        rig.pass();
        QCOMPARE(rig.speech.spoken.size(), 3);
    }

    void sameMessageTwiceIsSpokenTwice_data() { addKinds(); }
    void sameMessageTwiceIsSpokenTwice()
    {
        QFETCH(ClientKind, kind);
        ReaderRig rig(kind);
        rig.begin();
        Conversation c = rig.open(Bob);
        rig.say(c, Bob, QStringLiteral("hello"));
        rig.pass();
        for (int i = 0; i < 2; ++i) {
            rig.say(c, Bob, QStringLiteral("hi"));
            rig.pass();
        }
        QCOMPARE(rig.speech.spoken, QStringList({"HI", "HI"}));
    }

    void emptyControlsAreSkipped_data() { addKinds(); }
    void emptyControlsAreSkipped()
    {
        QFETCH(ClientKind, kind);
        ReaderRig rig(kind);
        rig.begin();
        Conversation c = rig.open(Bob);
        rig.say(c, Bob, QStringLiteral("one"));
        rig.pass();
        const QString seen = rig.profileOf(Bob).lastText;

        // The client rebuilds the window: its controls are empty for a while.
        rig.desktop.setText(c.control, QString());
        rig.desktop.addChild(c.window, QStringLiteral("ScrollBar"));
        rig.pass();
        QVERIFY(rig.speech.spoken.isEmpty());
        QCOMPARE(rig.profileOf(Bob).lastText, seen);

        rig.say(c, Bob, QStringLiteral("two"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"TWO"});
    }

    // After an empty text control, the next sibling of any class is read.
    void laterSiblingGivesTheText_data() { addKinds(); }
    void laterSiblingGivesTheText()
    {
        QFETCH(ClientKind, kind);
        ReaderRig rig(kind);
        rig.begin();
        Conversation c = rig.open(Bob);
        c.control = rig.desktop.addChild(c.window, QStringLiteral("ScrollText"));
        rig.say(c, Bob, QStringLiteral("one"));
        rig.pass();
        rig.say(c, Bob, QStringLiteral("two"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"TWO"});
    }

    void aolTextWithoutItsEndMarkerIsSkipped_data()
    {
        QTest::addColumn<ClientKind>("kind");
        QTest::newRow("AOL IM") << ClientKind::AolIm;
        QTest::newRow("AOL chat") << ClientKind::AolChat;
    }
    void aolTextWithoutItsEndMarkerIsSkipped()
    {
        QFETCH(ClientKind, kind);
        ReaderRig rig(kind);
        rig.begin();
        Conversation c = rig.open(Bob);
        rig.say(c, Bob, QStringLiteral("one"));
        rig.pass();
        const QString seen = rig.profileOf(Bob).lastText;

        rig.desktop.setText(c.control, QStringLiteral("<HTML><BODY>still being built"));
        rig.pass();
        QCOMPARE(rig.profileOf(Bob).lastText, seen);
        rig.say(c, Bob, QStringLiteral("two"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"TWO"});
    }

    // The walk starts at the first window of the class and goes on through
    // every window below it, of any class; the title decides.
    void walkAndTitles()
    {
        ReaderRig rig(ClientKind::AolIm);
        rig.begin();
        const auto window = [&](const char *windowClass, const QString &title, bool onTop = false) {
            Conversation c;
            c.window = rig.desktop.addWindow(QString::fromLatin1(windowClass), title, onTop);
            c.control =
                rig.desktop.addChild(c.window, QStringLiteral("WndAte32Class"), QStringLiteral("AteWindow"));
            return c;
        };
        // Above the first window of the class: never visited.
        Conversation above = window("Other", QStringLiteral("Carl - Instant Message"), true);
        Conversation bob = window("AIM_IMessage", QStringLiteral("Bob - Instant Message"));
        Conversation dan = window("Notepad", QStringLiteral("  Dan   - Instant Message"));
        Conversation eve = window("Other", QStringLiteral("Eve - Conversation"));
        Conversation fay = window("AIM_IMessage", QStringLiteral("Fay - Instant Mess"));
        Conversation wrongTitle = window("AIM_IMessage", QStringLiteral("Gus - Instant Message"));
        rig.desktop.setTitle(wrongTitle.window, QStringLiteral("Gus"));
        QList<Conversation *> all{&above, &bob, &dan, &eve, &fay, &wrongTitle};
        const QStringList names{"Carl", "Bob", "Dan", "Eve", "Fay", "Gus"};
        for (int i = 0; i < all.size(); ++i)
            rig.clients.say(*all[i], names[i], QStringLiteral("hello"));
        rig.pass();
        for (int i = 0; i < all.size(); ++i)
            rig.clients.say(*all[i], names[i], QStringLiteral("from ") + names[i]);
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList({"FROM BOB", "FROM DAN"}));
        // Dan's row was added, trimmed; nobody else's.
        QCOMPARE(rig.program->buddyList.count(), 3);
        QCOMPARE(rig.program->buddyList.text(2), QStringLiteral("Dan"));
    }

    void msnSenderComesFromEitherTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sender");
        QTest::newRow("conversation") << "Bob - Conversation"
                                      << "Bob";
        QTest::newRow("instant message") << "Bob - Instant Message"
                                         << "Bob";
        QTest::newRow("conversation first") << "Bob - Conversation - Instant Message"
                                            << "Bob";
        QTest::newRow("neither") << "Bob says hi"
                                 << "";
    }
    void msnSenderComesFromEitherTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, sender);
        ReaderRig rig(ClientKind::Msn);
        rig.begin();
        Conversation c = rig.open(Bob);
        rig.desktop.setTitle(c.window, title);
        rig.say(c, Bob, QStringLiteral("one"));
        rig.pass();
        rig.say(c, Bob, QStringLiteral("two"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, sender.isEmpty() ? QStringList() : QStringList{"TWO"});
    }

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

        p.speaker().speakOut(QStringLiteral("something else"), true);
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
        rig.pump.onCall = [&](int) {
            if (rig.pump.waits > 0)
                p.stopSpeaking();
        };
        rig.pass();
        rig.pump.onCall = nullptr;
        QCOMPARE(rig.speech.spoken, QStringList{"ONE"});
        QVERIFY(p.state().stopRequested);
        QVERIFY(!p.state().readerBusy);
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

    // The clipboard

    void clipboardCopiedTwiceIsSpokenOnce()
    {
        ProgramRig rig;
        Program &p = rig.start();
        QCOMPARE(p.sourceName(), QStringLiteral("ClipBoard"));
        rig.clipboard.heldText = QStringLiteral("hello 23/f/ny");
        p.pollSource();
        rig.clipboard.heldText = QStringLiteral("hello 23/f/ny");
        p.pollSource();
        rig.clipboard.heldText = QStringLiteral("<b>bye</b>");
        p.pollSource();
        // No markup stripping and no trimming on this path.
        QCOMPARE(rig.speech.spoken, QStringList({"HELLO 23 YEAR OLD FEMALE FROM NEW YORK", "<B>BYE</B>"}));
    }

    void clipboardWithoutTextSpeaksNothing()
    {
        ProgramRig rig;
        Program &p = rig.start();
        rig.clipboard.heldText.clear();
        p.pollSource();
        p.pollSource();
        QVERIFY(rig.speech.spoken.isEmpty());
    }

    void mutedClipboardCountsTheTextAsSeen()
    {
        ProgramRig rig;
        Program &p = rig.start();
        p.toggleMute();
        rig.clipboard.heldText = QStringLiteral("while muted");
        p.pollSource();
        p.toggleMute();
        p.pollSource();
        QVERIFY(rig.speech.spoken.isEmpty());
        rig.clipboard.heldText = QStringLiteral("after");
        p.pollSource();
        QCOMPARE(rig.speech.spoken, QStringList{"AFTER"});
    }

    void clipboardIgnoresAPendingStop()
    {
        ProgramRig rig;
        Program &p = rig.start();
        p.stopSpeaking();
        rig.clipboard.heldText = QStringLiteral("still spoken");
        p.pollSource();
        QCOMPARE(rig.speech.spoken, QStringList{"STILL SPOKEN"});
    }

    void clipboardOfTenMegabytesIsSpokenOnce()
    {
        ProgramRig rig;
        Program &p = rig.start();
        QString big;
        big.reserve(10 * 1024 * 1024);
        while (big.size() < 10 * 1024 * 1024)
            big += QStringLiteral("brb 23/m/ca lol ");
        rig.clipboard.heldText = big;
        p.pollSource();
        p.pollSource();
        QCOMPARE(rig.speech.spoken.size(), 1);
        QVERIFY(rig.speech.spoken[0].startsWith(QStringLiteral("BRB 23 YEAR OLD MALE FROM CALIFORNIA LOL")));
    }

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

QTEST_MAIN(TestWindowReader)
#include "tst_windowreader.moc"

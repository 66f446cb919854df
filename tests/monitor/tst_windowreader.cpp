// The poll loop and the window reader on an in-memory desktop: which windows
// are read and what counts as new.
#include "monitor/windowreader.h"
#include "readerrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

// The first tests cover when a pass runs at all: the chosen source, the timer, a tick inside a
// running pass. The rest follow one pattern: open a conversation, let a pass remember what it
// shows, add a line, run another pass and compare what was spoken. The profile's lastText is what
// a window's text is measured against, so several tests check that it is kept when a pass finds
// nothing usable.
class TestWindowReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Poll loop

    void readerKindFollowsTheCaption_data()
    {
        QTest::addColumn<QString>("caption");
        // The kind is the window class to look for, or "ClipBoard" for the source without windows.
        // An empty kind means there is nothing to read.
        QTest::addColumn<QString>("kind");
        QTest::newRow("AOL IM") << "AOL IM"
                                << "AIM_IMessage";
        // This caption begins with "AOL IM" too but has a class of its own, so the caption must be
        // matched whole.
        QTest::newRow("AOL chat") << "AOL IM - Chat"
                                  << "AIM_ChatWnd";
        QTest::newRow("MSN") << "MSN"
                             << "IMWindowClass";
        QTest::newRow("clipboard") << "ClipBoard"
                                   << "ClipBoard";
        QTest::newRow("before a source is chosen") << "IM Program"
                                                   << "";
        // The captions are compared exactly: "MSN" is a source, "msn" is not.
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
        // start() is left out on purpose here: the program still bears its first caption, "IM
        // Program", for which there is no reader.
        ProgramRig rig;
        ChatClients clients(rig.desktop);
        Conversation c = clients.open(ClientKind::AolIm, Bob);
        clients.say(c, Bob, QStringLiteral("hi"));
        rig.clipboard.heldText = QStringLiteral("copied");
        QCOMPARE(rig.program->sourceName(), QStringLiteral("IM Program"));
        rig.program->pollSource();
        // Silence alone would not prove the point, as a first sighting is silent too. The counters
        // show that neither the desktop nor the clipboard was even asked.
        QCOMPARE(rig.desktop.windowCalls, 0);
        QCOMPARE(rig.clipboard.reads, 0);
        QVERIFY(rig.speech.spoken.isEmpty());
    }

    void sourceChosenFromTheMenuIsReadOnTheNextTick()
    {
        ReaderRig rig(ClientKind::AolChat);
        // Without a stored source the program begins with the clipboard, so the room opened below
        // is left alone until the menu choice.
        rig.store.values.remove(QStringLiteral("TB"));
        Program &p = rig.begin();
        QCOMPARE(p.sourceName(), QStringLiteral("ClipBoard"));
        Conversation room = rig.open(QStringLiteral("Lobby"));
        rig.say(room, Bob, QStringLiteral("first"));
        rig.pass();
        QCOMPARE(rig.desktop.windowCalls, 0);

        p.chooseSource(QStringLiteral("AOL IM - Chat"));
        // Taken after the choice, so that the check at the end covers the passes made with the new
        // source.
        const int clipboardReads = rig.clipboard.reads;
        // The room is seen for the first time in this pass: "first" is remembered in silence, and
        // "second" is the first text that is new.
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
        // start() leaves the timer off, which is why the other tests can run each pass by hand
        // without one slipping in between.
        QVERIFY(!p.pollTimer().isActive());
        p.setPollInterval(1);
        p.startPolling();
        QVERIFY(p.pollTimer().isActive());
        // Timer ticks are delivered by the event loop. QTRY_VERIFY keeps it running until the
        // condition holds or its time is up; a plain QVERIFY would look before any tick could
        // arrive.
        QTRY_VERIFY(rig.clipboard.reads > 0);
        p.stopPolling();
    }

    // The one wait a pass may bring up is the message box that says the
    // engine refused speech: a tick while it shows finds a pass running and
    // reads nothing; a tick after the pass reads normally.
    void aPassNeverRunsInsideAnother()
    {
        ReaderRig rig(ClientKind::AolIm);
        Program &p = rig.begin();
        Conversation c = rig.open(Bob);
        rig.say(c, Bob, QStringLiteral("one"));
        // Remembers "one", so that "two" is the single new message when the engine starts to
        // refuse.
        rig.pass();
        rig.say(c, Bob, QStringLiteral("two"));
        rig.speech.failSpeak = true;
        rig.speech.calls.clear();
        int nestedTicks = 0;
        int callsDuringNestedTicks = 0;
        // Runs while the outer pass waits at its message box, so this pollSource() is the nested
        // tick. The number of desktop calls before and after shows whether it read anything.
        rig.prompts.onMessage = [&](const QString &) {
            const int before = rig.desktop.windowCalls;
            p.pollSource();
            ++nestedTicks;
            callsDuringNestedTicks += rig.desktop.windowCalls - before;
        };
        rig.pass();
        // The handler refers to local variables of this test, so it is taken off before the rest
        // goes on.
        rig.prompts.onMessage = nullptr;
        // Makes sure that the box really came up; without it the check below would hold with no
        // nested tick at all.
        QVERIFY(nestedTicks > 0);
        QCOMPARE(callsDuringNestedTicks, 0);
        // "two" was tried once, by the pass itself.
        QCOMPARE(rig.speech.calls.count(QStringLiteral("speakText")), 1);
        rig.speech.failSpeak = false;
        rig.pass();
        // The refused message counts as read: once the engine works again, "two" is not tried a
        // second time.
        QVERIFY(rig.speech.spoken.isEmpty());
        rig.say(c, Bob, QStringLiteral("three"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"THREE"});
    }

    // What counts as new

    void firstSightingIsRememberedNotSpoken_data() { addKinds(); }
    // Takes its kind column from addKinds(), as do the tests below that are run for several
    // clients.
    void firstSightingIsRememberedNotSpoken()
    {
        QFETCH(ClientKind, kind);
        ReaderRig rig(kind);
        Conversation c = rig.open(Bob);
        // The window has its text before the program starts, so the first pass meets a
        // conversation already under way.
        rig.say(c, Bob, QStringLiteral("said before the start"));
        Program &p = rig.begin();
        // Clears the chosen row, so that a change made by the pass would show.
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
        // A pass over unchanged text adds nothing: what was spoken has become the remembered text.
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"SAID AFTER IT"});

        // Switching the source forgets what was read: shown again, not spoken.
        p.switchSource(ChatClients::sourceFor(kind), 0);
        // This pass only remembers the window anew. Without it "last" would be part of a first
        // sighting and stay silent.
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
        // Two passes over the empty window: the sighting must hold for more than the pass right
        // after it.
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
        // Forgets that windows were seen, so the new one needs its own empty pass before its first
        // message counts as new.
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
        // The window now shows "two" and "three", which no longer continues the remembered "one",
        // "two". The reader cannot tell which part is new and takes the whole text, so "two" is
        // heard a second time.
        rig.say(c, Bob, QStringLiteral("three"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList({"TWO", "TWO", "THREE"}));
        // The shorter text has become the remembered one, so the repetition happens once and not
        // in every pass.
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
        // What is new is judged by the text added to the window, not by comparing messages, so a
        // second "hi" equal to the last one is still spoken.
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
        // Kept to show that the empty spell below does not overwrite what is remembered.
        const QString seen = rig.profileOf(Bob).lastText;

        // The client rebuilds the window: its controls are empty for a while.
        rig.desktop.setText(c.control, QString());
        // Adds a sibling that is empty as well, so the search past the first control also finds no
        // text.
        rig.desktop.addChild(c.window, QStringLiteral("ScrollBar"));
        rig.pass();
        QVERIFY(rig.speech.spoken.isEmpty());
        QCOMPARE(rig.profileOf(Bob).lastText, seen);

        // The text comes back with "one" still in it. As the remembered text was kept, just "two"
        // is new.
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
        // The first control stays in the window, empty. Pointing c.control at the new child makes
        // say() write there, so the reader has to go past the empty one.
        c.control = rig.desktop.addChild(c.window, QStringLiteral("ScrollText"));
        rig.say(c, Bob, QStringLiteral("one"));
        rig.pass();
        rig.say(c, Bob, QStringLiteral("two"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"TWO"});
    }

    void aolTextWithoutItsEndMarkerIsSkipped_data()
    {
        // Lists the two AOL kinds by hand instead of using addKinds(), as the end marker matters
        // for these.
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

        // A document that is opened but not closed. Remembering it would make the finished text
        // look like new history, so the pass must leave lastText as it was.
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
        // Builds a window with the same kind of text control whatever its class, so that position
        // and title alone decide which ones are read. onTop puts it above the windows already
        // there.
        const auto window = [&](const char *windowClass, const QString &title, bool onTop = false) {
            Conversation c;
            c.window = rig.desktop.addWindow(QString::fromLatin1(windowClass), title, onTop);
            c.control =
                rig.desktop.addChild(c.window, QStringLiteral("WndAte32Class"), QStringLiteral("AteWindow"));
            return c;
        };
        // Above the first window of the class: never visited.
        Conversation above = window("Other", QStringLiteral("Carl - Instant Message"), true);
        // The first window of the wanted class, where the walk begins.
        Conversation bob = window("AIM_IMessage", QStringLiteral("Bob - Instant Message"));
        // Read in spite of its class, because its title ends as an instant message does. The
        // blanks around the name must not reach the buddy list.
        Conversation dan = window("Notepad", QStringLiteral("  Dan   - Instant Message"));
        Conversation eve = window("Other", QStringLiteral("Eve - Conversation"));
        Conversation fay = window("AIM_IMessage", QStringLiteral("Fay - Instant Mess"));
        Conversation wrongTitle = window("AIM_IMessage", QStringLiteral("Gus - Instant Message"));
        // Has the right class but a title that names no conversation, so it is passed over.
        rig.desktop.setTitle(wrongTitle.window, QStringLiteral("Gus"));
        // Pointers, so that say() adds to each conversation's own lines and not to a copy. The
        // order must match names below.
        QList<Conversation *> all{&above, &bob, &dan, &eve, &fay, &wrongTitle};
        const QStringList names{"Carl", "Bob", "Dan", "Eve", "Fay", "Gus"};
        for (int i = 0; i < all.size(); ++i)
            rig.clients.say(*all[i], names[i], QStringLiteral("hello"));
        // Makes "hello" the remembered text in the windows that are read; the next round then
        // names its window in every message.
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
        // Both endings are present. Taking off the last one alone would leave "Bob -
        // Conversation", so the name has to end at the first.
        QTest::newRow("conversation first") << "Bob - Conversation - Instant Message"
                                            << "Bob";
        // Neither ending means no sender, and the window is not read at all.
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
        // The title is replaced after opening, so the rest of the window stays a normal MSN
        // conversation and the title alone makes the difference.
        rig.desktop.setTitle(c.window, title);
        rig.say(c, Bob, QStringLiteral("one"));
        rig.pass();
        rig.say(c, Bob, QStringLiteral("two"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, sender.isEmpty() ? QStringList() : QStringList{"TWO"});
    }
};

// QTEST_MAIN creates the application object that suits the Qt modules linked in; the timer test
// needs its event loop. The moc file is included because the class is defined here.
QTEST_MAIN(TestWindowReader)
#include "tst_windowreader.moc"

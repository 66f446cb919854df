// The clients that show many conversations in one window (each client's
// own lines are with its source): what counts as arrived in a view, which
// lines are spoken in whose voice, and the reader on an in-memory desktop.
#include "monitor/chatviewreader.h"
#include "monitor/windowreader.h"
#include "sources/pidgin/pidginlines.h"
#include "support/viewrig.h"

#include <QtTest>

#include <functional>
#include <utility>

using namespace vocalia;
using namespace vocalia::monitor;
using namespace vocalia::test;

class TestChatViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rig writes each view client's messages as the client's own line
    // rules read them.
    void everyViewSourceHasItsLinesInTheRig()
    {
        QVERIFY(!viewSources().empty());
        for (const SourceDescriptor *source : viewSources()) {
            const ViewRig rig(source->caption.toString());
            QCOMPARE(rig.windowClass, source->readerKind);
            QVERIFY2(!messageFormat(source->caption).isEmpty(), qPrintable(source->caption.toString()));
            const ChatLine parsed =
                source->views->parseLine(rig.line(QStringLiteral("bob"), QStringLiteral("hi")));
            QCOMPARE(parsed.kind, LineKind::Message);
            QCOMPARE(parsed.sender, QStringLiteral("bob"));
            QCOMPARE(parsed.text, QStringLiteral("hi"));
        }
    }

    // What arrived in a view

    void arrivedInAView_data()
    {
        QTest::addColumn<QString>("seen");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("arrived");
        QTest::newRow("unchanged") << "a\nb"
                                   << "a\nb"
                                   << "";
        QTest::newRow("grown") << "a\nb"
                               << "a\nb\nc\nd"
                               << "\nc\nd";
        QTest::newRow("first lines") << ""
                                     << "a"
                                     << "a";
        QTest::newRow("top lines dropped") << "a\nb\nc\nd"
                                           << "b\nc\nd\ne"
                                           << "\ne";
        QTest::newRow("last lines repeated earlier") << "x\ny\nz\nx\ny"
                                                     << "z\nx\ny\nw"
                                                     << "\nw";
        QTest::newRow("anchor must be whole lines") << "w\nb\nc"
                                                    << "xw\nb\nc\nd"
                                                    << "xw\nb\nc\nd";
        QTest::newRow("cleared") << "a\nb"
                                 << "c"
                                 << "c";
        // Qt finds a NUL looked for at the end of any text.
        QTest::newRow("a line of a NUL character") << QString(QChar(0)) << "ab\n"
                                                   << "ab\n";
    }
    void arrivedInAView()
    {
        QFETCH(QString, seen);
        QFETCH(QString, now);
        QTEST(arrivedText(seen, now), "arrived");
    }

    // Which lines are spoken

    void spokenLines_data()
    {
        QTest::addColumn<QString>("arrived");
        QTest::addColumn<bool>("announce");
        QTest::addColumn<QString>("lastSenderBefore");
        // Each expected line is written as sender and text joined by a bar, so one string list
        // checks voice and words together.
        QTest::addColumn<QStringList>("spoken"); // sender|text
        QTest::addColumn<QString>("lastSenderAfter");
        QTest::newRow("message and action") << "(1:00) bob: hi\n(1:01) ***bob waves" << false << ""
                                            << QStringList{"bob|hi", "bob|bob waves"} << "bob";
        // The own name is handed over as "Alice", while the lines say alice and ALICE: the
        // comparison ignores letter case, for actions as well as messages.
        QTest::newRow("own lines and own action")
            << "(1:00) alice: mine\n(1:01) ***ALICE waves\n(1:02) bob: yours" << false << ""
            << QStringList{"bob|yours"} << "bob";
        QTest::newRow("continuation joins its message")
            << "(1:00) bob: first\nsecond\n(1:01) ann: x" << false << ""
            << QStringList{"bob|first second", "ann|x"} << "ann";
        // The last sender outlives a pass. A lone "more" is spoken as bob's because the caller
        // still holds his name from before.
        QTest::newRow("continuation of an earlier pass")
            << "more" << false << "bob" << QStringList{"bob|more"} << "bob";
        // An own line leaves no last sender, so "more" belongs to nobody and is dropped instead of
        // being read in another person's voice.
        QTest::newRow("continuation of an own line")
            << "(1:00) alice: mine\nmore" << false << "" << QStringList{} << "";
        QTest::newRow("notice spoken")
            << "(1:00) bob: (notice) hey" << false << "" << QStringList{"bob|hey"} << "bob";
        QTest::newRow("arrival without announcements")
            << "(1:00) bob [~b@h] entered the room." << false << "" << QStringList{} << "";
        // The arrival is spoken in bob's voice, yet the last sender stays empty: an announcement
        // is not a message that a following line could continue.
        QTest::newRow("arrival with announcements") << "(1:00) bob [~b@h] entered the room." << true << ""
                                                    << QStringList{"bob|bob entered the room."} << "";
        // Announcements are on and it is still silent. The remark also clears the last sender,
        // from bob to empty, so an unstamped line after it isn't added to bob's message.
        QTest::newRow("remarks never")
            << "(1:00) The topic for #t is: x" << true << "bob" << QStringList{} << "";
        // Nothing is spoken, but bob becomes the last sender, so text on a following line would
        // still be his.
        QTest::newRow("empty message") << "(1:00) bob:" << false << "" << QStringList{} << "bob";
    }
    void spokenLines()
    {
        QFETCH(QString, arrived);
        QFETCH(bool, announce);
        QFETCH(QString, lastSenderBefore);
        QFETCH(QStringList, spoken);
        // A copy, because linesToSpeak takes the last sender by reference and leaves in it the one
        // for the next pass.
        QString lastSender = lastSenderBefore;
        QStringList got;
        for (const SpokenLine &line :
             linesToSpeak(arrived, parsePidginLine, {QStringLiteral("Alice")}, announce, lastSender))
            got << line.sender + u'|' + line.text;
        QCOMPARE(got, spoken);
        QTEST(lastSender, "lastSenderAfter");
    }

    // The reader

    void firstSightingIsSilentThenEachSenderSpeaks_data()
    {
        QTest::addColumn<QString>("source");
        for (const SourceDescriptor *source : viewSources()) {
            const QString caption = source->caption.toString();
            QTest::newRow(qPrintable(caption)) << caption;
        }
    }
    void firstSightingIsSilentThenEachSenderSpeaks()
    {
        QFETCH(QString, source);
        ViewRig rig(source);
        const WindowHandle room = rig.view(QStringLiteral("#test"));
        rig.say(room, QStringLiteral("bob"), QStringLiteral("old news"));
        const WindowHandle hidden = rig.view(QStringLiteral("ann"));
        rig.store.values.insert(QStringLiteral("BuddyVoice^") + rig.letter + QStringLiteral("^ann"),
                                QStringLiteral("150/60/German"));
        Program &p = rig.start();
        QCOMPARE(p.sourceName(), source);
        QCOMPARE(p.buddyList.count(), 0);
        rig.pass();
        QVERIFY(rig.speech.spoken.isEmpty());

        rig.say(room, QStringLiteral("bob"), QStringLiteral("hello room"));
        rig.say(room, QStringLiteral("alice"), QStringLiteral("my own line"));
        rig.say(hidden, QStringLiteral("ann"), QStringLiteral("psst"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList({"HELLO ROOM", "PSST"}));
        // Senders join the list as they speak; ann with her stored voice.
        QCOMPARE(p.buddyList.count(), 2);
        QCOMPARE(p.buddyList.text(0), QStringLiteral("bob"));
        QCOMPARE(rig.speech.spokenVoices.last(), 3);
        QCOMPARE(p.buddyList.currentText(), QStringLiteral("ann"));

        // Nothing new, nothing spoken; the same message is never spoken twice.
        rig.pass();
        QCOMPARE(rig.speech.spoken.size(), 2);
    }

    // A client that announces its changes is read at once, long before the
    // next tick; a burst of announcements makes one pass, and one that comes
    // while a pass runs makes another after it. A client that announces
    // nothing is still read on the tick.
    void announcedChangesAreReadAtOnce()
    {
        ViewRig rig;
        const WindowHandle room = rig.view(QStringLiteral("#test"));
        const WindowHandle other = rig.view(QStringLiteral("bob"));
        rig.say(room, QStringLiteral("bob"), QStringLiteral("old news"));
        int passes = 0;
        std::function<void()> duringPass;
        // Sees the program's calls on the desktop: listing the views marks the start of a pass,
        // and reading the text of bob's view is the moment to slip in an action. std::exchange
        // empties duringPass before running it, so it fires once and not again in the pass it
        // causes.
        rig.desktop.onCall = [&](const QString &call, WindowHandle window) {
            if (call == u"conversationViews")
                ++passes;
            if (call == u"text" && window == other && duringPass)
                std::exchange(duringPass, nullptr)();
        };
        Program &p = rig.start();
        QCOMPARE(rig.desktop.watchedClass(), QStringLiteral("Pidgin"));
        // Longer than any single wait below, so a pass within a wait comes from an announcement
        // and not from the tick.
        p.setPollInterval(60000);
        p.startPolling();
        // What the views show is taken in at once, silently.
        QTRY_COMPARE_WITH_TIMEOUT(passes, 1, 30000);
        QVERIFY(rig.speech.spoken.isEmpty());

        // The loop doesn't return to the event loop, so all 50 announcements are pending together.
        // They make one pass, which takes the count from 1 to 2 and finds all 50 lines in order.
        for (int i = 1; i <= 50; ++i) {
            rig.say(room, QStringLiteral("bob"), QStringLiteral("line %1").arg(i));
            rig.desktop.announceChange(QStringLiteral("Pidgin"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(rig.speech.spoken.size(), 50, 30000);
        QCOMPARE(passes, 2);
        for (int i = 1; i <= 50; ++i)
            QCOMPARE(rig.speech.spoken.at(i - 1), QStringLiteral("LINE %1").arg(i));

        // Announced while the pass is past that view: read by the next one.
        duringPass = [&] {
            // The room was added before bob's view and has already been read when this runs. Its
            // new line can therefore be found only by a further pass, which the announcement has
            // to bring about.
            rig.say(room, QStringLiteral("ann"), QStringLiteral("just in time"));
            rig.desktop.announceChange(QStringLiteral("Pidgin"));
        };
        rig.say(other, QStringLiteral("bob"), QStringLiteral("private"));
        rig.desktop.announceChange(QStringLiteral("Pidgin"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.speech.spoken.size(), 52, 30000);
        QCOMPARE(rig.speech.spoken.mid(50), QStringList({"PRIVATE", "JUST IN TIME"}));
        // Two more than before: the pass that speaks "private" and the one asked for while it ran.
        QCOMPARE(passes, 4);

        // Another source's windows are not watched; leaving the window
        // sources ends the watch.
        p.chooseSource(QStringLiteral("Konversation"));
        QCOMPARE(rig.desktop.watchedClass(), QStringLiteral("konversation"));
        p.chooseSource(QStringLiteral("ClipBoard"));
        QVERIFY(rig.desktop.watchedClass().isEmpty());
    }

    void unannouncedChangesAreReadOnTheTick()
    {
        ViewRig rig;
        rig.desktop.announcesChanges = false;
        const WindowHandle room = rig.view(QStringLiteral("#test"));
        rig.say(room, QStringLiteral("bob"), QStringLiteral("old news"));
        Program &p = rig.start();
        p.setPollInterval(50);
        p.startPolling();
        // The new line may be added only after the first look at the views. Otherwise it would be
        // taken in silently together with the old news.
        QTRY_VERIFY_WITH_TIMEOUT(rig.desktop.windowCalls > 0, 30000);
        rig.say(room, QStringLiteral("bob"), QStringLiteral("on the tick"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.speech.spoken, QStringList{"ON THE TICK"}, 30000);
    }

    // Text copied in another program is read as soon as the clipboard says
    // it changed.
    void copiedTextIsReadAtOnce()
    {
        ProgramRig rig;
        rig.store.values.insert(QStringLiteral("TB"), QStringLiteral("ClipBoard"));
        Program &p = rig.start();
        p.setPollInterval(60000);
        p.startPolling();
        rig.clipboard.copy(QStringLiteral("copied"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.speech.spoken, QStringList{"COPIED"}, 30000);
        p.chooseSource(QStringLiteral("Pidgin"));
        // Leaving the clipboard source has to take its handler away, or copied text would go on
        // triggering readings for another source.
        QVERIFY(!rig.clipboard.changedHandler);
    }

    void mutedSenderAndAnnouncements()
    {
        ViewRig rig;
        const WindowHandle room = rig.view(QStringLiteral("#test"));
        Program &p = rig.start();
        rig.pass();
        rig.say(room, QStringLiteral("bob"), QStringLiteral("one"));
        rig.pass();
        p.buddyList.pick(p.buddyList.indexOf(QStringLiteral("bob")));
        p.toggleMute();
        rig.say(room, QStringLiteral("bob"), QStringLiteral("two"));
        rig.show(room, QStringLiteral("(01:50:00) ann [~ann@h] entered the room."));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"ONE"});

        p.options().announceChatArrivals = 1;
        rig.show(room, QStringLiteral("(01:51:00) zed [~zed@h] entered the room."));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList({"ONE", "ZED ENTERED THE ROOM."}));
    }

    // If the empty reading replaced what was seen, the restored text would count as arrived in
    // full and "a" would be spoken, though it was there at the first sighting.
    void unreadableViewKeepsWhatWasSeen()
    {
        ViewRig rig;
        const WindowHandle room = rig.view(QStringLiteral("#test"), {PidginStamp + QStringLiteral("bob: a")});
        rig.start();
        rig.pass();
        // The client was busy: the view read empty once.
        const QString before = rig.desktop.textOf(room);
        rig.desktop.setText(room, QString());
        rig.pass();
        rig.desktop.setText(room, before);
        rig.say(room, QStringLiteral("bob"), QStringLiteral("b"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"B"});
    }

    void conversationsOpenedLaterAndFoundAfresh()
    {
        ViewRig rig;
        rig.view(QStringLiteral("#test"));
        rig.start();
        rig.pass();
        // A conversation opened later comes with its first message, after
        // the history the client shows (dated time stamps): only the
        // message is spoken.
        const WindowHandle query =
            rig.view(QStringLiteral("bob"), {QStringLiteral("(12/15/2026 01:00:00 PM) bob: from yesterday"),
                                             PidginStamp + QStringLiteral("bob: hi")});
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"HI"});
        // One entry for each conversation, #test and bob, whether or not anything in it was
        // spoken.
        QCOMPARE(rig.program->buddyProfiles().conversations().seen.size(), 2);

        // The client was busy and listed nothing; then the view is found
        // afresh under another handle: the conversation carries on.
        const QString text = rig.desktop.textOf(query);
        rig.desktop.close(query);
        rig.pass();
        // Same name, new handle. Had the conversation been tied to the handle, it would look newly
        // opened and its live "hi" would be spoken a second time.
        const WindowHandle again = rig.view(QStringLiteral("bob"), {text});
        rig.say(again, QStringLiteral("bob"), QStringLiteral("still here"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList({"HI", "STILL HERE"}));

        // The window closes: its conversations are forgotten.
        rig.desktop.close(rig.window);
        rig.pass();
        QVERIFY(rig.program->buddyProfiles().conversations().seen.isEmpty());
    }

    void floodIsSpokenOnceAndStopEndsIt()
    {
        ViewRig rig;
        const WindowHandle room = rig.view(QStringLiteral("#test"));
        rig.start();
        rig.pass();
        QStringList flood;
        for (int i = 0; i < 1000; ++i)
            flood << PidginStamp + QStringLiteral("bob: line %1").arg(i);
        rig.desktop.setText(room, flood.join(u'\n'));
        rig.speech.readsUntilDone = 0; // each line plays until it ends or is stopped
        rig.program->pollSource();
        // The user presses Stop while the tenth line is spoken.
        QVERIFY(rig.speakUntil([&rig] { return rig.speech.spoken.size() == 10; }));
        rig.program->stopSpeaking();
        QVERIFY(rig.drainSpeech());
        QCOMPARE(rig.speech.spoken.size(), 10);
        rig.speech.readsUntilDone = 1;
        // Reading rests after a stop until something is spoken again; then
        // what arrived meanwhile is spoken, and nothing of the flood again.
        rig.say(room, QStringLiteral("bob"), QStringLiteral("meanwhile"));
        rig.pass();
        QCOMPARE(rig.speech.spoken.size(), 10);
        rig.program->testVoice();
        rig.pass();
        QCOMPARE(rig.speech.spoken.size(), 12);
        QCOMPARE(rig.speech.spoken.last(), QStringLiteral("MEANWHILE"));
        rig.pass();
        QCOMPARE(rig.speech.spoken.size(), 12);
    }

    // The kind follows the client's window class, hence the small k for Konversation. A class with
    // one conversation per window, such as AIM_IMessage, has no view client.
    void readerKindsOfTheNewSources()
    {
        QCOMPARE(readerKindFor(QStringLiteral("Pidgin")), QStringLiteral("Pidgin"));
        QCOMPARE(readerKindFor(QStringLiteral("Konversation")), QStringLiteral("konversation"));
        QVERIFY(viewClientFor(u"Pidgin"));
        QVERIFY(!viewClientFor(u"AIM_IMessage"));
    }
};

// Runs on a QCoreApplication without a display. The event loop it provides is what the QTRY waits
// spin.
QTEST_GUILESS_MAIN(TestChatViews)
#include "tst_chatviews.moc"

// The clients that show many conversations in one window (Pidgin,
// Konversation): their lines as the clients write them, what counts as
// arrived in a view, which lines are spoken in whose voice, and the reader
// on an in-memory desktop.
#include "monitor/chatviewreader.h"
#include "monitor/windowreader.h"
#include "support/viewrig.h"

#include <QtTest>

#include <functional>
#include <utility>

using namespace vocalia;
using namespace vocalia::monitor;
using namespace vocalia::test;

Q_DECLARE_METATYPE(vocalia::monitor::LineKind)

namespace {

using Parser = ChatLine (*)(QStringView);

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestChatViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Lines as the clients write them

    void linesOfBothClients_data()
    {
        QTest::addColumn<bool>("pidgin");
        QTest::addColumn<QString>("line");
        QTest::addColumn<LineKind>("kind");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("text");
        const bool P = true;
        const bool K = false;
        using L = LineKind;
        QTest::newRow("P message") << P << "(01:42:56) bob: hello" << L::Message << "bob"
                                   << "hello";
        QTest::newRow("P AM/PM stamp") << P << "(01:42:56 PM) bob: hi" << L::Message << "bob"
                                       << "hi";
        QTest::newRow("P stamp with a date") << P << "(12/15/2026 01:42:56 PM) bob: hi" << L::Message << "bob"
                                             << "hi";
        QTest::newRow("P sender with blanks")
            << P << "(01:42:56) Bob Smith: hi there" << L::Message << "Bob Smith"
            << "hi there";
        QTest::newRow("P colon in the sender") << P << "(01:42:56) bob:x: a: b" << L::Message << "bob:x"
                                               << "a: b";
        QTest::newRow("P non-ASCII") << P << "(01:42:56) Zoë 李: ça va? 你好" << L::Message << "Zoë 李"
                                     << "ça va? 你好";
        QTest::newRow("P markup shown as typed") << P << "(01:42:56) bob: <b>bold</b>" << L::Message << "bob"
                                                 << "<b>bold</b>";
        QTest::newRow("P empty message") << P << "(01:42:56) bob:" << L::Message << "bob"
                                         << "";
        QTest::newRow("P action") << P << "(01:32:42) ***bob waves at you" << L::Action << "bob"
                                  << "waves at you";
        QTest::newRow("P notice") << P << "(01:32:42) bob: (notice) server going down" << L::Notice << "bob"
                                  << "server going down";
        QTest::newRow("P join") << P << "(01:32:42) bob [~bob@127.0.0.1] entered the room." << L::Arrival
                                << "bob"
                                << "bob entered the room.";
        QTest::newRow("P leave with reason")
            << P << "(01:32:42) bob left the room (quit: \"bye\")." << L::Departure << "bob"
            << "bob left the room.";
        QTest::newRow("P a message saying it")
            << P << "(01:32:42) bob: I entered the room." << L::Message << "bob"
            << "I entered the room.";
        QTest::newRow("P topic") << P << "(01:32:42) The topic for #test is: plans" << L::Other << ""
                                 << "";
        QTest::newRow("P topic change") << P << "(01:32:42) bob has changed the topic to: x" << L::Other << ""
                                        << "";
        QTest::newRow("P nick change") << P << "(01:32:42) bob is now known as bobby" << L::Other << ""
                                       << "";
        QTest::newRow("P no time stamp") << P << "and a second line" << L::Continuation << ""
                                         << "and a second line";
        QTest::newRow("P CR at the end") << P << "(01:42:56) bob: hello\r" << L::Message << "bob"
                                         << "hello";

        QTest::newRow("K message") << K << "[01:36] <bob> hello" << L::Message << "bob"
                                   << "hello";
        QTest::newRow("K operator") << K << "[01:36] <@bob> hi" << L::Message << "bob"
                                    << "hi";
        QTest::newRow("K brackets in the nick") << K << "[01:36] <[bob]> a > b" << L::Message << "[bob]"
                                                << "a > b";
        QTest::newRow("K non-ASCII") << K << "[01:36] <Zoë> ça va" << L::Message << "Zoë"
                                     << "ça va";
        QTest::newRow("K no time stamp") << K << "<bob> hello" << L::Message << "bob"
                                         << "hello";
        QTest::newRow("K history") << K << "[Wednesday, 16 December 2026] [10:20:53 UTC]<bob> hello channel"
                                   << L::Message << "bob"
                                   << "hello channel";
        QTest::newRow("K action") << K << "[01:36] \u00a0* bob waves" << L::Action << "bob"
                                  << "waves";
        QTest::newRow("K notice") << K << "[01:36] [Notice] -bob- a notice" << L::Notice << "bob"
                                  << "a notice";
        QTest::newRow("K channel notice")
            << K << "[01:36] [Notice] -bob to #test- hi all" << L::Notice << "bob"
            << "hi all";
        QTest::newRow("K join") << K << "[01:36] --> bob (~bob@127.0.0.1) has joined this channel."
                                << L::Arrival << "bob"
                                << "bob has joined this channel.";
        QTest::newRow("K quit") << K << "[01:36] <-- bob (~bob@127.0.0.1) has left this server (\"bye\")."
                                << L::Departure << "bob"
                                << "bob has left this server.";
        QTest::newRow("K history join")
            << K << "[10:20:53 UTC]|Join| bob (~bob@127.0.0.1) has joined this channel." << L::Arrival
            << "bob"
            << "bob has joined this channel.";
        QTest::newRow("K own join") << K
                                    << "[01:36] --> You (~carol@127.0.0.1) have joined the channel #test."
                                    << L::Other << ""
                                    << "";
        QTest::newRow("K info") << K << "[01:36] [Info] Looking for server 127.0.0.1 (port 16667)..."
                                << L::Other << ""
                                << "";
        QTest::newRow("K wrapped line") << K << "  and more of it" << L::Continuation << ""
                                        << "  and more of it";
    }
    void linesOfBothClients()
    {
        QFETCH(bool, pidgin);
        QFETCH(QString, line);
        const ChatLine parsed = pidgin ? parsePidginLine(line) : parseKonversationLine(line);
        QTEST(parsed.kind, "kind");
        QTEST(parsed.sender, "sender");
        QTEST(parsed.text, "text");
    }

    void historyLinesAreDated_data()
    {
        QTest::addColumn<bool>("pidgin");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("history");
        QTest::newRow("P today") << true << "(01:42:56 PM) bob: hi" << false;
        QTest::newRow("P another day") << true << "(12/15/2026 01:42:56 PM) bob: hi" << true;
        QTest::newRow("P ISO date") << true << "(2026-12-15 13:42:56) bob: hi" << true;
        QTest::newRow("K live") << false << "[01:36] <bob> hi" << false;
        QTest::newRow("K history") << false << "[Wednesday, 16 December 2026] [10:20:53 UTC]<bob> hi" << true;
    }
    void historyLinesAreDated()
    {
        QFETCH(bool, pidgin);
        QFETCH(QString, line);
        const ChatLine parsed = pidgin ? parsePidginLine(line) : parseKonversationLine(line);
        QCOMPARE(parsed.kind, LineKind::Message);
        QTEST(parsed.history, "history");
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
        QTest::addColumn<QStringList>("spoken"); // sender|text
        QTest::addColumn<QString>("lastSenderAfter");
        QTest::newRow("message and action") << "(1:00) bob: hi\n(1:01) ***bob waves" << false << ""
                                            << QStringList{"bob|hi", "bob|bob waves"} << "bob";
        QTest::newRow("own lines and own action")
            << "(1:00) alice: mine\n(1:01) ***ALICE waves\n(1:02) bob: yours" << false << ""
            << QStringList{"bob|yours"} << "bob";
        QTest::newRow("continuation joins its message")
            << "(1:00) bob: first\nsecond\n(1:01) ann: x" << false << ""
            << QStringList{"bob|first second", "ann|x"} << "ann";
        QTest::newRow("continuation of an earlier pass")
            << "more" << false << "bob" << QStringList{"bob|more"} << "bob";
        QTest::newRow("continuation of an own line")
            << "(1:00) alice: mine\nmore" << false << "" << QStringList{} << "";
        QTest::newRow("notice spoken")
            << "(1:00) bob: (notice) hey" << false << "" << QStringList{"bob|hey"} << "bob";
        QTest::newRow("arrival without announcements")
            << "(1:00) bob [~b@h] entered the room." << false << "" << QStringList{} << "";
        QTest::newRow("arrival with announcements") << "(1:00) bob [~b@h] entered the room." << true << ""
                                                    << QStringList{"bob|bob entered the room."} << "";
        QTest::newRow("remarks never")
            << "(1:00) The topic for #t is: x" << true << "bob" << QStringList{} << "";
        QTest::newRow("empty message") << "(1:00) bob:" << false << "" << QStringList{} << "bob";
    }
    void spokenLines()
    {
        QFETCH(QString, arrived);
        QFETCH(bool, announce);
        QFETCH(QString, lastSenderBefore);
        QFETCH(QStringList, spoken);
        QString lastSender = lastSenderBefore;
        QStringList got;
        for (const SpokenLine &line :
             linesToSpeak(arrived, parsePidginLine, {QStringLiteral("Alice")}, announce, lastSender))
            got << line.sender + u'|' + line.text;
        QCOMPARE(got, spoken);
        QTEST(lastSender, "lastSenderAfter");
    }

    // The user's names as the clients are set up

    void ownNamesFromTheClientsSetUp()
    {
        QTemporaryDir dir;
        const QString accounts = dir.filePath(QStringLiteral("accounts.xml"));
        writeFile(accounts, "<?xml version='1.0' encoding='UTF-8' ?>\n<account version='1.0'>\n"
                            " <account><protocol>prpl-irc</protocol><name>alice@127.0.0.1</name>\n"
                            "  <settings><setting name='username' type='string'>nobody</setting></settings>\n"
                            " </account>\n"
                            " <account><protocol>prpl-jabber</protocol><name>zoë@example.org/Home</name>"
                            "<alias>Zoë Z</alias></account>\n"
                            "</account>\n");
        QCOMPARE(pidginOwnNames(accounts),
                 QStringList({"alice", "alice@127.0.0.1", "zoë", "zoë@example.org", "Zoë Z"}));

        const QString rc = dir.filePath(QStringLiteral("konversationrc"));
        writeFile(rc, "[General]\nNicknames=notme\n\n[Identity 0]\nName=Default\nNicknames=carol,carol_\n"
                      "[Identity 1]\nNicknames= Carla \n[Server 0]\nNicknames=nope\n");
        QCOMPARE(konversationOwnNames(rc), QStringList({"carol", "carol_", "Carla"}));

        // Missing, broken or binary files give nothing, and are left alone.
        QVERIFY(pidginOwnNames(dir.filePath(QStringLiteral("none.xml"))).isEmpty());
        writeFile(accounts, QByteArray("<account><account><name>ok</name>\0\xff\xfe<<<", 30));
        QVERIFY(pidginOwnNames(accounts).size() <= 1);
        writeFile(rc, QByteArray(1000, '\0'));
        QVERIFY(konversationOwnNames(rc).isEmpty());
        QCOMPARE(QFileInfo(rc).size(), 1000);
    }

    // The reader

    void firstSightingIsSilentThenEachSenderSpeaks_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("Pidgin") << "Pidgin";
        QTest::newRow("Konversation") << "Konversation";
    }
    void firstSightingIsSilentThenEachSenderSpeaks()
    {
        QFETCH(QString, source);
        ViewRig rig(source);
        const WindowHandle room = rig.view(QStringLiteral("#test"));
        rig.say(room, QStringLiteral("bob"), QStringLiteral("old news"));
        const WindowHandle hidden = rig.view(QStringLiteral("ann"));
        rig.store.values.insert(QStringLiteral("BuddyVoice^") + (source == u"Pidgin" ? u'P' : u'K') +
                                    QStringLiteral("^ann"),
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
        rig.desktop.onCall = [&](const QString &call, WindowHandle window) {
            if (call == u"conversationViews")
                ++passes;
            if (call == u"text" && window == other && duringPass)
                std::exchange(duringPass, nullptr)();
        };
        Program &p = rig.start();
        QCOMPARE(rig.desktop.watchedClass(), QStringLiteral("Pidgin"));
        p.setPollInterval(60000);
        p.startPolling();
        // What the views show is taken in at once, silently.
        QTRY_COMPARE_WITH_TIMEOUT(passes, 1, 30000);
        QVERIFY(rig.speech.spoken.isEmpty());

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
            rig.say(room, QStringLiteral("ann"), QStringLiteral("just in time"));
            rig.desktop.announceChange(QStringLiteral("Pidgin"));
        };
        rig.say(other, QStringLiteral("bob"), QStringLiteral("private"));
        rig.desktop.announceChange(QStringLiteral("Pidgin"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.speech.spoken.size(), 52, 30000);
        QCOMPARE(rig.speech.spoken.mid(50), QStringList({"PRIVATE", "JUST IN TIME"}));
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
        QCOMPARE(rig.program->buddyProfiles().conversations().seen.size(), 2);

        // The client was busy and listed nothing; then the view is found
        // afresh under another handle: the conversation carries on.
        const QString text = rig.desktop.textOf(query);
        rig.desktop.close(query);
        rig.pass();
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
        // The user presses Stop while the tenth line is spoken.
        rig.speech.readsUntilDone = 2; // each line lets events run once
        rig.pump.onCall = [&](int) {
            if (rig.speech.spoken.size() == 10)
                rig.program->stopSpeaking();
        };
        rig.pass();
        QCOMPARE(rig.speech.spoken.size(), 10);
        rig.pump.onCall = nullptr;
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

    void readerKindsOfTheNewSources()
    {
        QCOMPARE(readerKindFor(QStringLiteral("Pidgin")), QStringLiteral("Pidgin"));
        QCOMPARE(readerKindFor(QStringLiteral("Konversation")), QStringLiteral("konversation"));
        QVERIFY(viewClientFor(u"Pidgin"));
        QVERIFY(!viewClientFor(u"AIM_IMessage"));
    }
};

QTEST_GUILESS_MAIN(TestChatViews)
#include "tst_chatviews.moc"

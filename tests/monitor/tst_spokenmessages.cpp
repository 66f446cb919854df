// Where the messages of every source go once the rules let them through:
// the sender named before them, the backlog of a busy conversation cut
// down, Skip, and the run's history with Previous and Next.
#include "monitor/messagehistory.h"
#include "monitor/notificationreader.h"
#include "support/programrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

namespace {

const QString Pidgin = QStringLiteral("Pidgin");

// Settings as "Key=value" texts.
void store(ProgramRig &rig, const QStringList &settings)
{
    // The key ends at the first "=", the value is all that follows, blanks included:
    // "SenderTemplate= " stores a single space. Storing a key again replaces its value.
    for (const QString &setting : settings)
        rig.store.values.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
}

// A Pidgin conversation of count lines "line 1" to "line count", each from
// the sender senders names in turn.
QString pidginLines(int count, const QStringList &senders)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("(01:%1:%2) %3: line %4")
                     .arg(i / 60, 2, 10, QLatin1Char('0'))
                     .arg(i % 60, 2, 10, QLatin1Char('0'))
                     .arg(senders.at((i - 1) % senders.size()))
                     .arg(i);
    return lines.join(u'\n');
}

// A program reading desktop notifications, its clock in the test's hand.
struct NotificationRig
{
    // Declared before p, which points at the program this rig starts.
    ProgramRig rig;
    // Milliseconds. Time stands still until a test adds to this, so quiet spells are exact to the
    // second.
    qint64 nowMs = 1'000'000;
    Program *p = nullptr;

    // The clock given to the program captures this object's address, so a NotificationRig must
    // stay where it was built: a copy would leave the program reading the old object's time.
    explicit NotificationRig(const QStringList &settings)
    {
        store(rig, QStringList{"TB=Desktop notifications"} + settings);
        p = &rig.start();
        p->messages().setClock([this] { return nowMs; });
        // One pass before the first notification, with the test clock already in place.
        rig.program->pollSource();
    }
    // Posted, read and spoken to its end.
    void post(const QString &sender, const QString &body)
    {
        rig.notifications.post(QStringLiteral("Signal"), sender, body, 0);
        rig.program->pollSource();
        // Ending the speech here, before the clock moves again, makes the next message's quiet
        // time count from the end of this one.
        rig.drainSpeech();
    }
};

} // namespace

// The tests feed messages through notifications, a Pidgin view or the clipboard, run the poll by
// hand and compare the exact list of texts sent to the speech engine. Message text is expected in
// upper case, while words the program adds, such as "bob says", keep their case; that tells the
// two apart. The history is tested both on its own and as the running program fills it.
class TestSpokenMessages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void announceSender_data()
    {
        QTest::addColumn<QStringList>("settings");
        // "sender|message|seconds since the last message ended"
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("spoken");
        // The gaps sit on both sides of the one minute limit: 59 seconds is still the same run of
        // messages, 60 starts a new one. The last two change the sender after one second.
        const QStringList chat{"bob|hi|0", "bob|again|59", "bob|later|60", "ann|yo|1", "bob|back|1"};
        QTest::newRow("off by default")
            << QStringList() << chat << QStringList{"HI", "AGAIN", "LATER", "YO", "BACK"};
        // 7 is no known choice and gives the same speech as no setting at all.
        QTest::newRow("a value out of range is off")
            << QStringList{"AnnounceSender=7"} << chat << QStringList{"HI", "AGAIN", "LATER", "YO", "BACK"};
        // "hi" is the first message, "later" follows a full minute, "yo" and "back" change the
        // sender. Just "again", 59 seconds after the same sender, goes without a name.
        QTest::newRow("on change or after a quiet minute")
            << QStringList{"AnnounceSender=1"} << chat
            << QStringList{"bob says, HI", "AGAIN", "bob says, LATER", "ann says, YO", "bob says, BACK"};
        QTest::newRow("always") << QStringList{"AnnounceSender=2"} << chat
                                << QStringList{"bob says, HI", "bob says, AGAIN", "bob says, LATER",
                                               "ann says, YO", "bob says, BACK"};
        // %1 stands for the name; the comma between the template's words and the message is added
        // by the program.
        QTest::newRow("own words") << QStringList{"AnnounceSender=1", "SenderTemplate=message from %1"}
                                   << QStringList{"bob|hi|0"} << QStringList{"message from bob, HI"};
        // The stored template is one space, so a blank template is treated like an empty one.
        QTest::newRow("an empty template is the default")
            << QStringList{"AnnounceSender=2", "SenderTemplate= "} << QStringList{"bob|hi|0"}
            << QStringList{"bob says, HI"};
        // The alias key carries a letter for the source: this one, with N, applies to
        // notifications. ann has no alias and keeps her own name.
        QTest::newRow("spoken name") << QStringList{"AnnounceSender=1", "BuddyAlias^N^bob=Robert"}
                                     << QStringList{"bob|hi|0", "ann|yo|0"}
                                     << QStringList{"Robert says, HI", "ann says, YO"};
        // The same alias stored under P, which the Pidgin tests below use, must not change a
        // notification's sender.
        QTest::newRow("spoken name of another source")
            << QStringList{"AnnounceSender=1", "BuddyAlias^P^bob=Robert"} << QStringList{"bob|hi|0"}
            << QStringList{"bob says, HI"};
        // ann's silenced message must not count as a change of sender: bob's "so" still follows
        // his own "hi" and is spoken without his name.
        QTest::newRow("silenced messages name no one")
            << QStringList{"AnnounceSender=1", "IgnoreNames=ann"}
            << QStringList{"bob|hi|0", "ann|yo|0", "bob|so|0"} << QStringList{"bob says, HI", "SO"};
    }
    void announceSender()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, spoken);
        NotificationRig n(settings);
        for (const QString &message : messages) {
            // The clock moves before the message is posted, so the third field is the silence in
            // front of it, turned from seconds into milliseconds.
            n.nowMs += message.section(u'|', 2).toLongLong() * 1000;
            n.post(message.section(u'|', 0, 0), message.section(u'|', 1, 1));
        }
        QCOMPARE(n.rig.speech.spoken, spoken);
    }

    // The buddy list's "Spoken name…": stored beside the voice, kept on
    // Cancel, removed by the buddy's own name.
    void spokenNameFromBuddyList()
    {
        NotificationRig n({"AnnounceSender=2"});
        // The first message puts bob into the buddy list; without it there would be no row to
        // choose below.
        n.post(QStringLiteral("bob"), QStringLiteral("one"));
        Program &p = *n.p;
        // askSpokenName() takes no name: it works on the row chosen here.
        p.buddyList.setCurrentIndex(p.buddyList.indexOf(QStringLiteral("bob")));

        // The blanks around the answer must be gone from the stored value checked below.
        n.rig.prompts.inputs << QStringLiteral(" Robert ");
        p.voices().askSpokenName();
        QCOMPARE(n.rig.store.values.value(QStringLiteral("BuddyAlias^N^bob")), QStringLiteral("Robert"));
        n.post(QStringLiteral("bob"), QStringLiteral("two"));

        p.voices().askSpokenName(); // cancelled: no input
        n.post(QStringLiteral("bob"), QStringLiteral("three"));

        // Answering with the buddy's own name takes the alias away, so "four" is announced as bob
        // again.
        n.rig.prompts.inputs << QStringLiteral("bob");
        p.voices().askSpokenName();
        n.post(QStringLiteral("bob"), QStringLiteral("four"));
        QCOMPARE(n.rig.speech.spoken,
                 QStringList({"bob says, ONE", "Robert says, TWO", "Robert says, THREE", "bob says, FOUR"}));
    }

    // Each row reads the same 50 lines in one pass; what varies is the rules and who wrote the
    // lines.
    void backlog_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("senders");
        QTest::addColumn<QStringList>("spoken");
        QStringList all;
        for (int i = 1; i <= 50; ++i)
            all << QStringLiteral("LINE %1").arg(i);
        QTest::newRow("off") << QStringList() << QStringList{"bob"} << all;
        // The limit itself is still allowed: 50 lines with Backlog=50 are read in full.
        QTest::newRow("not more than allowed") << QStringList{"Backlog=50"} << QStringList{"bob"} << all;
        // Above the limit the count comes first, then the newest three. The 50 is the whole
        // backlog, those three included.
        QTest::newRow("one sender") << QStringList{"Backlog=10"} << QStringList{"bob"}
                                    << QStringList{"50 new messages from bob", "LINE 48", "LINE 49",
                                                   "LINE 50"};
        QTest::newRow("by the spoken name")
            << QStringList{"Backlog=10", "BuddyAlias^P^bob=Robert"} << QStringList{"bob"}
            << QStringList{"50 new messages from Robert", "LINE 48", "LINE 49", "LINE 50"};
        // With more than one sender the count names the conversation instead of a person.
        QTest::newRow("a room") << QStringList{"Backlog=10"} << QStringList{"bob", "ann"}
                                << QStringList{"50 new messages in #test", "LINE 48", "LINE 49", "LINE 50"};
        // ann's 25 even lines are taken out before counting. The 25 left are still more than 10,
        // the newest are 45, 47 and 49, and as bob is now the one sender the count names him.
        QTest::newRow("silenced lines do not count")
            << QStringList{"Backlog=10", "IgnoreNames=ann"} << QStringList{"bob", "ann"}
            << QStringList{"25 new messages from bob", "LINE 45", "LINE 47", "LINE 49"};
        // The names go by the lines that are really spoken: 48 is ann's, 49 bob's, 50 ann's, so
        // each one changes the sender and is announced.
        QTest::newRow("with the senders named")
            << QStringList{"Backlog=10", "AnnounceSender=1"} << QStringList{"bob", "ann"}
            << QStringList{"50 new messages in #test", "ann says, LINE 48", "bob says, LINE 49",
                           "ann says, LINE 50"};
    }
    void backlog()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, senders);
        QFETCH(QStringList, spoken);
        ProgramRig rig;
        store(rig, QStringList{"TB=" + Pidgin} + settings);
        const WindowHandle window = rig.desktop.addWindow(Pidgin, QStringLiteral("#test"));
        const WindowHandle room = rig.desktop.addView(window, QStringLiteral("#test"), QString());
        rig.start();
        // The view is seen empty first; otherwise its 50 lines would not be new.
        rig.program->pollSource();
        // The whole text is set at once, so that one pass finds all 50 lines waiting.
        rig.desktop.setText(room, pidginLines(50, senders));
        rig.program->pollSource();
        QCOMPARE(rig.speech.spoken, spoken);
    }

    // Notifications that pile up in one pass: the backlog rule says how many
    // came and speaks the newest; without it the flood bound holds.
    void backlogOfNotifications_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("senders");
        QTest::addColumn<QStringList>("spoken");
        QStringList first8;
        // The bound comes from the reader itself, so the expected list follows it if it is
        // changed.
        for (int i = 1; i <= monitor::NotificationReader::SpokenPerPass; ++i)
            first8 << QStringLiteral("NOTE %1").arg(i);
        QTest::newRow("off: the first that can be heard") << QStringList() << QStringList{"bob"} << first8;
        QTest::newRow("one sender") << QStringList{"Backlog=5"} << QStringList{"bob"}
                                    << QStringList{"12 new messages from bob", "NOTE 10", "NOTE 11",
                                                   "NOTE 12"};
        // Notifications have no room, so with several senders the count names the program that
        // posted them.
        QTest::newRow("several senders: the program")
            << QStringList{"Backlog=5"} << QStringList{"bob", "ann"}
            << QStringList{"12 new messages in Signal", "NOTE 10", "NOTE 11", "NOTE 12"};
        // Without ann's six, bob's notes 1, 3, 5, 7, 9 and 11 remain. Six is still above 5, so the
        // count is spoken and then the newest three.
        QTest::newRow("silenced ones do not count")
            << QStringList{"Backlog=5", "IgnoreNames=ann"} << QStringList{"bob", "ann"}
            << QStringList{"6 new messages from bob", "NOTE 7", "NOTE 9", "NOTE 11"};
        // Twelve is within 20, so the backlog rule does nothing and the flood bound applies as if
        // it were off: the first ones are spoken, not the newest.
        QTest::newRow("not more than allowed") << QStringList{"Backlog=20"} << QStringList{"bob"} << first8;
    }
    void backlogOfNotifications()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, senders);
        QFETCH(QStringList, spoken);
        NotificationRig n(settings);
        // Posted directly and not through post(), which would run a pass after every one and leave
        // no pile to cut down.
        for (int i = 1; i <= 12; ++i)
            n.rig.notifications.post(QStringLiteral("Signal"), senders.at((i - 1) % senders.size()),
                                     QStringLiteral("note %1").arg(i), 0);
        n.rig.program->pollSource();
        QCOMPARE(n.rig.speech.spoken, spoken);
    }

    // Skip ends the message being spoken and the next follows; Stop ends them all.
    void skipAndStop_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QStringList>("spoken");
        QTest::newRow("skip") << true << QStringList{"LINE 1", "LINE 2", "LINE 3"};
        QTest::newRow("stop") << false << QStringList{"LINE 1"};
    }
    // One key press ends one message with Skip and the whole queue with Stop, so the number of
    // presses must match the number of messages that were started: three for Skip, one for Stop.
    void skipAndStop()
    {
        QFETCH(bool, skip);
        QFETCH(QStringList, spoken);
        ProgramRig rig;
        store(rig, {"TB=" + Pidgin});
        const WindowHandle window = rig.desktop.addWindow(Pidgin, QStringLiteral("#test"));
        const WindowHandle room = rig.desktop.addView(window, QStringLiteral("#test"), QString());
        Program &p = rig.start();
        // The empty view is seen before the speech is made to last, so that the three lines set
        // below are new.
        rig.program->pollSource();
        // Each message plays until the user acts.
        rig.speech.readsUntilDone = 0;
        rig.desktop.setText(room, pidginLines(3, {"bob"}));
        rig.program->pollSource();
        int pressed = 0;
        // The bound of ten presses ends the loop when a press fails to stop the speech, so the
        // test fails at the checks below instead of hanging.
        for (; p.speechQueue().isSpeaking() && pressed < 10; ++pressed)
            skip ? p.skipMessage() : p.stopSpeaking();
        QVERIFY(p.speechQueue().isIdle());
        QCOMPARE(rig.speech.spoken, spoken);
        QCOMPARE(pressed, spoken.size());
    }

    void historyKeepsTheNewest()
    {
        monitor::MessageHistory history;
        // An empty history has no place, shown as -1, and stepping either way finds nothing.
        QCOMPARE(history.place(), -1);
        QVERIFY(!history.previous());
        QVERIFY(!history.next());
        // Adds 20 more than are kept, m0 upwards. The oldest 20 fall out, which makes m20 the
        // first entry.
        for (int i = 0; i < monitor::MessageHistory::Kept + 20; ++i)
            history.add({QDateTime(), QStringLiteral("Pidgin"), QStringLiteral("#test"),
                         QStringLiteral("bob"), QStringLiteral("m%1").arg(i)});
        QCOMPARE(history.size(), monitor::MessageHistory::Kept);
        QCOMPARE(history.at(0).text, QStringLiteral("m20"));
        // Adding leaves the place on the newest entry, so there is nothing after it.
        QCOMPARE(history.place(), history.size() - 1);
        QVERIFY(!history.next());
        // The newest is numbered Kept + 19, so one step back gives Kept + 18. previous() moves the
        // place as well as returning the entry.
        QCOMPARE(history.previous()->text, QStringLiteral("m%1").arg(monitor::MessageHistory::Kept + 18));
        // At the oldest entry a further step back finds nothing and leaves the place at 0, so
        // next() goes on from there to m21.
        history.setPlace(0);
        QVERIFY(!history.previous());
        QCOMPARE(history.place(), 0);
        QCOMPARE(history.next()->text, QStringLiteral("m21"));
        history.setPlace(history.size()); // out of range: the place stays
        QCOMPARE(history.place(), 1);
    }

    void historySearch_data()
    {
        QTest::addColumn<QString>("words");
        // The results are indexes into the history, in the order the messages were added.
        QTest::addColumn<QList<qsizetype>>("found");
        QTest::newRow("nothing: all") << "" << QList<qsizetype>{0, 1, 2};
        QTest::newRow("sender, any case") << "BOB" << QList<qsizetype>{0, 2};
        QTest::newRow("text") << "lunch" << QList<qsizetype>{1};
        // Two blanks make no empty word, and the words may sit in different fields: "ann" is the
        // sender and "pidgin" the source of entry 1.
        QTest::newRow("every word, any field") << "ann  pidgin" << QList<qsizetype>{1};
        QTest::newRow("conversation") << "#dev" << QList<qsizetype>{2};
        // Each word occurs somewhere, bob in entries 0 and 2 and lunch in entry 1, but no single
        // entry has both.
        QTest::newRow("no match") << "bob lunch" << QList<qsizetype>();
    }
    void historySearch()
    {
        QFETCH(QString, words);
        QFETCH(QList<qsizetype>, found);
        monitor::MessageHistory history;
        // The field order is time, source, conversation, sender, text. The words of
        // historySearch_data() are chosen to fit these three entries.
        history.add({QDateTime(), "Pidgin", "#test", "bob", "hello"});
        history.add({QDateTime(), "Pidgin", "#test", "ann", "Lunch?"});
        history.add({QDateTime(), "Konversation", "#dev", "bob", "deployed"});
        QCOMPARE(history.search(words), found);
    }

    // What every source speaks is kept, with where it came from; Previous
    // and Next speak it again without keeping it twice.
    void historyOfTheProgram()
    {
        NotificationRig n({"AnnounceSender=1"});
        n.post(QStringLiteral("bob"), QStringLiteral("hi"));
        n.post(QStringLiteral("ann"), QStringLiteral("yo"));
        n.post(QStringLiteral("ann"), QStringLiteral("so"));
        // Held by reference, as the size checks further down expect to see later messages in it.
        const monitor::MessageHistory &history = n.p->messages().history();
        QCOMPARE(history.size(), 3);
        QCOMPARE(history.at(0).source, QStringLiteral("Desktop notifications"));
        // For a notification the conversation is the program that posted it.
        QCOMPARE(history.at(0).conversation, QStringLiteral("Signal"));
        QCOMPARE(history.at(0).sender, QStringLiteral("bob"));
        // The text is kept as it was spoken, with the sender's name in front, so replaying it
        // needs no new decision about naming.
        QCOMPARE(history.at(0).text, QStringLiteral("bob says, HI"));
        QVERIFY(history.at(0).time.isValid());

        // Drops the three first readings, so that the list below holds nothing but what the
        // history commands speak.
        n.rig.speech.spoken.clear();
        // The place starts at the newest, entry 2. Two steps back speak entries 1 and 0, the third
        // finds nothing; a step forward speaks 1 again. Choosing entry 2 directly also moves the
        // place there, so the last step finds nothing later.
        n.p->previousMessage();
        n.p->previousMessage();
        n.p->previousMessage();
        n.p->nextMessage();
        n.p->speakHistoryMessage(2);
        n.p->nextMessage();
        QCOMPARE(n.rig.speech.spoken, QStringList({"ann says, YO", "bob says, HI", "No earlier message.",
                                                   "ann says, YO", "SO", "No later message."}));
        // Neither the replayed messages nor the two notices were added.
        QCOMPARE(history.size(), 3);

        // The clipboard's text is kept too, under no sender.
        store(n.rig, {"TB=ClipBoard"});
        // Changes the source of the running program; the history carries on, so the copied text
        // becomes its fourth entry.
        n.p->chooseSource(QStringLiteral("ClipBoard"));
        n.rig.clipboard.copy(QStringLiteral("copied"));
        n.rig.program->pollSource();
        QCOMPARE(history.size(), 4);
        QCOMPARE(history.at(3).sender, QString());
        QCOMPARE(history.at(3).source, QStringLiteral("ClipBoard"));
        QCOMPARE(history.at(3).text, QStringLiteral("COPIED"));
    }
};

// The application is created without a GUI; the moc output below belongs to the Q_OBJECT class
// defined in this file.
QTEST_GUILESS_MAIN(TestSpokenMessages)
#include "tst_spokenmessages.moc"

// The reading rules in the real program on the in-memory desktop: what they
// silence is neither spoken nor listed, whichever source it comes from, and
// a change of the settings holds once they are loaded again.
#include "shell/setupchoices.h"
#include "support/chatclients.h"
#include "support/programrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

namespace {

// Serves twice: as the value of the TB setting and as the window class passed to addWindow().
const QString Pidgin = QStringLiteral("Pidgin");

// Returns the rows in list order, so comparing the whole result checks order and count as well,
// while contains() leaves room for other rows.
QStringList listedRows(Program &p)
{
    QStringList rows;
    for (int i = 0; i < p.buddyList.count(); ++i)
        rows << p.buddyList.text(i);
    return rows;
}

// Settings as "Key=value" texts.
void store(ProgramRig &rig, const QStringList &settings)
{
    // Cuts at the first "=" and keeps the rest whole, so a value may hold further "=" signs and
    // its blanks survive: "IgnorePattern=^buy " gives the key "IgnorePattern" and the value "^buy
    // " with its last space. A key stored before is overwritten.
    for (const QString &setting : settings)
        rig.store.values.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
}

} // namespace

// Each test fills the settings store, starts the program, puts text into a fake source and calls
// pollSource() by hand. What came through is then read from two places: the texts that reached the
// speech engine, in upper case, and the rows of the buddy list.
class TestReadingRulesRig : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void chatView()
    {
        ProgramRig rig;
        // The store is filled before start(), so the program finds the rules when it starts.
        store(rig, {"TB=" + Pidgin, "IgnoreNames=troll, Spammer"});
        const WindowHandle window = rig.desktop.addWindow(Pidgin, QStringLiteral("#test"));
        const WindowHandle room = rig.desktop.addView(window, QStringLiteral("#test"), QString());
        Program &p = rig.start();
        // A pass over the still empty view comes first, so that the lines set next count as new
        // text and not as what was there before.
        rig.program->pollSource();
        // Four lines arrive in one pass. "troll" and "SPAMMER" match the list "troll, Spammer"
        // whatever the letter case and the blank after the comma, which leaves bob's two lines.
        rig.desktop.setText(room, QStringLiteral("(01:42:56) troll: buy now\n"
                                                 "(01:42:57) bob: hello\n"
                                                 "(01:42:58) SPAMMER: cheap\n"
                                                 "(01:42:59) bob: bye"));
        rig.program->pollSource();
        QCOMPARE(rig.speech.spoken, QStringList({"HELLO", "BYE"}));
        // contains() minds letter case, so the names are looked for as the chat wrote them.
        QVERIFY(!listedRows(p).contains(QStringLiteral("troll")));
        QVERIFY(!listedRows(p).contains(QStringLiteral("SPAMMER")));
        QVERIFY(listedRows(p).contains(QStringLiteral("bob")));

        // Setup writes the rules; loading them again makes them hold at once.
        rig.store.values.insert(QStringLiteral("IgnoreNames"), QStringLiteral("bob"));
        // The stored value replaces the whole list: troll may be heard again and bob is silenced
        // from here on.
        p.options().readingRules.load(rig.store);
        // The old text is kept in front, as a chat view grows by appending. Just the two added
        // lines are judged, so "buy now" is not spoken late although troll is no longer ignored.
        rig.desktop.setText(room, rig.desktop.textOf(room) + QStringLiteral("\n(01:43:00) troll: back\n"
                                                                            "(01:43:01) bob: gone"));
        rig.program->pollSource();
        QCOMPARE(rig.speech.spoken, QStringList({"HELLO", "BYE", "BACK"}));
        // The row missing before appears now that a message of troll's has passed the rules.
        QVERIFY(listedRows(p).contains(QStringLiteral("troll")));
    }

    // QtTest runs notifications() once for each row. A silenced row expects two empty lists:
    // nothing spoken, no sender listed.
    void notifications_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("spoken");
        QTest::addColumn<QStringList>("buddies");
        // The baseline: without settings the "!" command, the emoji and the sender troll all get
        // through, so the silence in the rows below comes from their settings.
        QTest::newRow("every rule off") << QStringList() << "troll"
                                        << "!roll 😀😀" << QStringList{"!ROLL 😀😀"} << QStringList{"troll"};
        QTest::newRow("ignored sender") << QStringList{"IgnoreNames=Troll"} << "troll"
                                        << "hi" << QStringList() << QStringList();
        QTest::newRow("ignore pattern") << QStringList{"IgnorePattern=^buy "} << "troll"
                                        << "buy <b>now</b>" << QStringList() << QStringList();
        // Blanks in front do not hide the prefix: "  !roll" still counts as starting with "!".
        QTest::newRow("bot command") << QStringList{"IgnorePrefixes=!"} << "troll"
                                     << "  !roll" << QStringList() << QStringList();
        QTest::newRow("no mention") << QStringList{"OnlyKeywords=deploy", "MyNames=alice"} << "bob"
                                    << "lunch?" << QStringList() << QStringList();
        // The text holds no "deploy", but a name in MyNames lets it through just as a keyword
        // does. The markup is gone from what is spoken.
        QTest::newRow("own name mentioned")
            << QStringList{"OnlyKeywords=deploy", "MyNames=alice"} << "bob"
            << "<i>alice</i>, lunch?" << QStringList{"ALICE, LUNCH?"} << QStringList{"bob"};
        // The rules work together: "nooooo" shrinks to three o's and the two emoji become
        // "grinning face times 2". "NOOO grinning face times 2 WAY" is exactly 30 characters, so
        // the limit applies to the text after the emoji are put into words, and the closing
        // "message shortened" comes on top of it.
        QTest::newRow("shaped") << QStringList{"Emoji=1", "SqueezeRepeats=1", "MaxLength=30"} << "bob"
                                << "nooooo 😀😀 way way way way it is true"
                                << QStringList{"NOOO grinning face times 2 WAY message shortened"}
                                << QStringList{"bob"};
    }
    void notifications()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(QStringList, spoken);
        QFETCH(QStringList, buddies);
        ProgramRig rig;
        // The source goes in front of the row's own settings, so a row needs to name nothing but
        // its rules.
        store(rig, QStringList{"TB=Desktop notifications"} + settings);
        Program &p = rig.start();
        rig.program->pollSource();
        // The summary carries the sender's name, which is what the name rule and the buddy list go
        // by.
        rig.notifications.post(QStringLiteral("Signal"), summary, body, 0);
        rig.program->pollSource();
        QCOMPARE(rig.speech.spoken, spoken);
        QCOMPARE(listedRows(p), buddies);
    }

    // Names the user gives in Setup count as mentions at once.
    void ownNamesFromSetup()
    {
        ProgramRig rig;
        store(rig, {"TB=Desktop notifications", "OnlyKeywords=deploy"});
        Program &p = rig.start();
        rig.program->pollSource();
        // No own name is set yet and "alice?" lacks the keyword, so this one must stay silent.
        rig.notifications.post(QStringLiteral("Signal"), QStringLiteral("bob"), QStringLiteral("alice?"), 0);
        rig.program->pollSource();
        QVERIFY(rig.speech.spoken.isEmpty());

        SetupChoices choices(p.options(), rig.store, rig.prompts);
        // The second argument hands back the current list of programs unchanged, so that the own
        // name is the one thing this call alters. No load() follows: the running options must
        // already know the name.
        choices.takeNameLists(QStringLiteral("Alice"), p.options().notifyApps.join(u','));
        rig.notifications.post(QStringLiteral("Signal"), QStringLiteral("bob"),
                               QStringLiteral("alice, lunch?"), 0);
        rig.program->pollSource();
        // One text in the list also shows that the earlier "alice?" is not brought back by the new
        // name.
        QCOMPARE(rig.speech.spoken, QStringList{"ALICE, LUNCH?"});
    }

    void clipboard()
    {
        ProgramRig rig;
        // With Emoji=2 the emoji is left out instead of being put into words, and no blank stays
        // behind: "well done 🎉" becomes "WELL DONE".
        store(rig, {"TB=ClipBoard", "IgnorePattern=^password", "Emoji=2"});
        rig.start();
        rig.clipboard.copy(QStringLiteral("password: hunter2"));
        rig.program->pollSource();
        QVERIFY(rig.speech.spoken.isEmpty());
        rig.clipboard.copy(QStringLiteral("well done 🎉"));
        rig.program->pollSource();
        QCOMPARE(rig.speech.spoken, QStringList{"WELL DONE"});
    }

    // The old conversation windows: an ignored sender's window is not read
    // and its sender not listed; a bot command of another is dropped.
    void conversationWindow()
    {
        ProgramRig rig;
        // The clients open their windows on the rig's own desktop, which is where the program
        // looks for them.
        ChatClients clients(rig.desktop);
        clients.openAolBuddyList(QStringLiteral("me2"),
                                 {QStringLiteral("Buddies (1/1)"), QStringLiteral("Bob")});
        store(rig,
              {"TB=" + ChatClients::sourceFor(ClientKind::AolIm), "IgnoreNames=Troll", "IgnorePrefixes=!"});
        // Both windows are open and still empty at the first pass, so what is said afterwards is
        // new.
        Conversation troll = clients.open(ClientKind::AolIm, QStringLiteral("Troll"));
        Conversation bob = clients.open(ClientKind::AolIm, QStringLiteral("Bob"));
        Program &p = rig.start();
        rig.program->pollSource();
        clients.say(troll, QStringLiteral("Troll"), QStringLiteral("buy now"));
        // Bob says two things before the next pass. The command is dropped and "hello" spoken, so
        // the prefix rule judges each message and does not silence the window.
        clients.say(bob, QStringLiteral("Bob"), QStringLiteral("!ping"));
        clients.say(bob, QStringLiteral("Bob"), QStringLiteral("hello"));
        rig.program->pollSource();
        QCOMPARE(rig.speech.spoken, QStringList{"HELLO"});
        QVERIFY(!listedRows(p).contains(QStringLiteral("Troll")));
        QVERIFY(listedRows(p).contains(QStringLiteral("Bob")));
    }
};

// Runs on a QCoreApplication, without a GUI. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestReadingRulesRig)
#include "tst_readingrulesrig.moc"

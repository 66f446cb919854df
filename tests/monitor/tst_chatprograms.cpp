// The "Any chat program" source: what the watches of the chat programs hand
// over is spoken once, in each sender's voice, without the user's own lines
// or what the user left out; the programs' notifications are a second ear;
// on stand-ins for the watches and the notifications.
#include "monitor/chatprogramreader.h"
#include "monitor/windowreader.h"
#include "support/programrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::monitor;
using namespace vocalia::test;

namespace {

const QString Source = QStringLiteral("Any chat program");
using Shape = ChatArrival::Shape;

struct ChatRig : ProgramRig
{
    qint64 clockMs = 0;

    ChatRig() { store.values.insert(QStringLiteral("TB"), Source); }
    Program &begin()
    {
        Program &p = start();
        p.reader().chatPrograms().setClock([this] { return clockMs; });
        pass();
        return p;
    }
    void pass()
    {
        program->pollSource();
        drainSpeech();
    }
    QStringList buddies() const
    {
        QStringList rows;
        for (int i = 0; i < program->buddyList.count(); ++i)
            rows << program->buddyList.text(i);
        return rows;
    }
};

} // namespace

Q_DECLARE_METATYPE(vocalia::ChatArrival::Shape)

class TestChatPrograms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void whatIsSpoken_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QStringList>("spoken");
        QTest::addColumn<QStringList>("buddies");
        QTest::newRow("a web chat's row")
            << Shape::LiveList << "Chromium"
            << "bob"
            << "Hello from bob" << false << QStringList{"HELLO FROM BOB"} << QStringList{"bob"};
        QTest::newRow("the program in other letters")
            << Shape::LiveList << "FIREFOX"
            << "ann"
            << "hi" << false << QStringList{"HI"} << QStringList{"ann"};
        QTest::newRow("marked as the user's own") << Shape::LiveList << "Chromium"
                                                  << "me"
                                                  << "my line" << true << QStringList{} << QStringList{};
        QTest::newRow("one of My names") << Shape::LiveList << "Chromium"
                                         << "Zed"
                                         << "typed by me" << false << QStringList{} << QStringList{};
        QTest::newRow("a program not listed") << Shape::LiveList << "gedit"
                                              << "bob"
                                              << "unheard" << false << QStringList{} << QStringList{};
        QTest::newRow("nothing said") << Shape::LiveList << "Chromium"
                                      << "bob"
                                      << "  \n " << false << QStringList{} << QStringList{};
        QTest::newRow("no sender") << Shape::ChatList << "Dino"
                                   << ""
                                   << "who said this" << false << QStringList{} << QStringList{};
        QTest::newRow("shorthand") << Shape::RemoteLines << "HexChat"
                                   << "carol"
                                   << "23/M/CA here" << false
                                   << QStringList{"23 YEAR OLD MALE FROM CALIFORNIA HERE"}
                                   << QStringList{"carol"};
        QTest::newRow("markup is text in a row")
            << Shape::LiveList << "Chromium"
            << "bob"
            << "a <b> c" << false << QStringList{"A <B> C"} << QStringList{"bob"};
        QTest::newRow("Polari's lines") << Shape::GrowingLog << "Polari"
                                        << ""
                                        << "bob\thello\nann\tbye\n"
                                        << false << QStringList{"HELLO", "BYE"} << QStringList{"bob", "ann"};
        QTest::newRow("irssi in a terminal")
            << Shape::GrowingLog << "xfce4-terminal"
            << ""
            << "12:34 <@bob> hi there\n12:35 -!- ann [~a@127.0.0.1] has joined #test\n12:35  * bob waves\n"
            << false << QStringList{"HI THERE", "BOB WAVES"} << QStringList{"bob"};
        QTest::newRow("a log of another program") << Shape::GrowingLog << "Polari"
                                                  << ""
                                                  << "Zed\tmine\ncarol\ttheirs\n"
                                                  << false << QStringList{"THEIRS"} << QStringList{"carol"};
        QTest::newRow("a terminal's own remarks") << Shape::GrowingLog << "xfce4-terminal"
                                                  << ""
                                                  << "[12:34] [Zed(+i)] [1:local/#test]\n$ ls -l\n"
                                                  << false << QStringList{} << QStringList{};
    }
    void whatIsSpoken()
    {
        QFETCH(Shape, shape);
        QFETCH(QString, program);
        QFETCH(QString, sender);
        QFETCH(QString, text);
        QFETCH(bool, own);
        QFETCH(QStringList, spoken);
        QFETCH(QStringList, buddies);
        ChatRig rig;
        rig.store.values.insert(QStringLiteral("MyNames"), QStringLiteral("Zed"));
        rig.store.values.insert(QStringLiteral("ChatApps"),
                                QStringLiteral("Chromium, Firefox, Dino, HexChat, "
                                               "Polari, xfce4-terminal"));
        Program &p = rig.begin();
        QCOMPARE(p.sourceName(), Source);
        QVERIFY(rig.chats.watching);
        rig.chats.followed.append(QStringLiteral("gedit")); // the watch would not, the reader must not
        rig.chats.post({shape, program, QStringLiteral("#test"), sender, text, own});
        rig.pass();
        QCOMPARE(rig.speech.spoken, spoken);
        QCOMPARE(rig.buddies(), buddies);
    }

    void aLineGoingOnIsSaidInItsSendersVoice()
    {
        ChatRig rig;
        rig.store.values.insert(QStringLiteral("ChatApps"), QStringLiteral("Polari"));
        rig.store.values.insert(QStringLiteral("BuddyVoice^G^bob"), QStringLiteral("150/60/German"));
        rig.begin();
        rig.chats.post({Shape::GrowingLog,
                        QStringLiteral("Polari"),
                        QStringLiteral("#a"),
                        {},
                        QStringLiteral("bob\tfirst\n")});
        rig.pass();
        // The same sender's next message, and another room's continuation
        // that has no sender to go on from.
        rig.chats.post({Shape::GrowingLog,
                        QStringLiteral("Polari"),
                        QStringLiteral("#a"),
                        {},
                        QStringLiteral("\tsecond\n")});
        rig.chats.post({Shape::GrowingLog,
                        QStringLiteral("Polari"),
                        QStringLiteral("#b"),
                        {},
                        QStringLiteral("\tstray\n")});
        rig.pass();
        QCOMPARE(rig.speech.spoken, (QStringList{"FIRST", "SECOND"}));
        QCOMPARE(rig.speech.spokenVoices.last(), 3);
    }

    void aMessageHeardBothWaysIsSpokenOnce()
    {
        ChatRig rig;
        rig.store.values.insert(QStringLiteral("ChatApps"), QStringLiteral("Chromium"));
        rig.begin();
        const QString site = QStringLiteral("<a href=\"http://127.0.0.1:9000/\">127.0.0.1:9000</a>\n\n");
        // The page's notification first (a background tab), its row later.
        rig.notifications.post(QStringLiteral("Chromium"), QStringLiteral("bob in #test"),
                               site + "Are you there?");
        rig.pass();
        rig.clockMs += 60000;
        rig.chats.say(QStringLiteral("Chromium"), QStringLiteral("#test"), QStringLiteral("bob"),
                      QStringLiteral("Are you  there?"));
        rig.pass();
        // The row first, then its notification.
        rig.chats.say(QStringLiteral("Chromium"), QStringLiteral("#test"), QStringLiteral("bob"),
                      QStringLiteral("again"));
        rig.notifications.post(QStringLiteral("Chromium"), QStringLiteral("bob in #test"), site + "again");
        rig.pass();
        // Said again the same way: a new message.
        rig.chats.say(QStringLiteral("Chromium"), QStringLiteral("#test"), QStringLiteral("bob"),
                      QStringLiteral("again"));
        rig.pass();
        // The other way long after: a new message too.
        rig.chats.say(QStringLiteral("Chromium"), QStringLiteral("#test"), QStringLiteral("bob"),
                      QStringLiteral("later"));
        rig.pass();
        rig.clockMs += ChatProgramReader::BothWaysMs + 1;
        rig.notifications.post(QStringLiteral("Chromium"), QStringLiteral("bob in #test"), site + "later");
        rig.pass();
        QCOMPARE(rig.speech.spoken, (QStringList{"ARE YOU THERE?", "AGAIN", "AGAIN", "LATER", "LATER"}));
        // A program not read: its notifications are not either.
        rig.notifications.post(QStringLiteral("Thunderbird"), QStringLiteral("mail"),
                               QStringLiteral("unheard"));
        rig.pass();
        QCOMPARE(rig.speech.spoken.size(), 5);
    }

    void leftOutConversationsAndProgramsStaySilent()
    {
        ChatRig rig;
        rig.store.values.insert(QStringLiteral("ChatApps"), QStringLiteral("Chromium, Polari"));
        Program &p = rig.begin();
        rig.chats.say(QStringLiteral("Chromium"), QStringLiteral("#noisy"), QStringLiteral("bot"),
                      QStringLiteral("tick"));
        rig.chats.say(QStringLiteral("Polari"), QStringLiteral("#quiet"), QStringLiteral("ann"),
                      QStringLiteral("hello"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, (QStringList{"TICK", "HELLO"}));

        p.buddyList.setCurrentIndex(p.buddyList.indexOf(QStringLiteral("bot")));
        QCOMPARE(p.currentBuddyPlace(), (ChatPlace{QStringLiteral("Chromium"), QStringLiteral("#noisy")}));
        p.leaveOutCurrentConversation(false);
        p.buddyList.setCurrentIndex(p.buddyList.indexOf(QStringLiteral("ann")));
        p.leaveOutCurrentConversation(true);
        QCOMPARE(rig.store.values.value(QStringLiteral("ChatLeftOut")),
                 QStringLiteral("Chromium\t#noisy\nPolari"));

        rig.chats.say(QStringLiteral("Chromium"), QStringLiteral("#noisy"), QStringLiteral("bot"),
                      QStringLiteral("tock"));
        rig.chats.say(QStringLiteral("Polari"), QStringLiteral("#other"), QStringLiteral("ann"),
                      QStringLiteral("unheard"));
        rig.chats.say(QStringLiteral("Chromium"), QStringLiteral("#general"), QStringLiteral("bot"),
                      QStringLiteral("heard"));
        rig.pass();
        QCOMPARE(rig.speech.spoken.last(), QStringLiteral("HEARD"));
        QCOMPARE(rig.speech.spoken.size(), 3);

        // Kept for the next run.
        ChatRig next;
        next.store.values = rig.store.values;
        next.begin();
        next.chats.say(QStringLiteral("Chromium"), QStringLiteral("#noisy"), QStringLiteral("bot"),
                       QStringLiteral("tock"));
        next.pass();
        QVERIFY(next.speech.spoken.isEmpty());
        // Another source: nothing to leave out.
        p.chooseSource(QStringLiteral("ClipBoard"));
        QVERIFY(!p.currentBuddyPlace());
    }

    void programsToRestartAreNamedOnce()
    {
        ChatRig rig;
        rig.begin();
        rig.chats.toRestart = {QStringLiteral("Chromium")};
        rig.pass();
        rig.chats.toRestart = {QStringLiteral("Chromium"), QStringLiteral("Polari")};
        rig.pass();
        QCOMPARE(rig.speech.spoken.size(), 2);
        QVERIFY(rig.speech.spoken.at(0).contains(QStringLiteral("RESTART CHROMIUM")));
        QVERIFY(rig.speech.spoken.at(1).contains(QStringLiteral("RESTART POLARI")));
    }

    void watchingFollowsTheSourceAndTheList()
    {
        ChatRig rig;
        rig.store.values.insert(QStringLiteral("TB"), QStringLiteral("ClipBoard"));
        rig.store.values.insert(QStringLiteral("ChatApps"), QStringLiteral(" Element ,my chat"));
        Program &p = rig.start();
        QCOMPARE(readerKindFor(Source), QStringLiteral("ChatPrograms"));
        rig.program->pollSource();
        QVERIFY(!rig.chats.watching);
        p.chooseSource(Source);
        rig.pass();
        QVERIFY(rig.chats.watching);
        QCOMPARE(rig.chats.followed, (QStringList{"Element", "my chat"}));
        QVERIFY(rig.notifications.watching);
        // An arrival starts a pass at once.
        rig.chats.tellsArrival = true;
        rig.chats.say(QStringLiteral("My Chat"), QStringLiteral("room"), QStringLiteral("bob"),
                      QStringLiteral("no waiting"));
        QCOMPARE(rig.speech.spoken, QStringList{"NO WAITING"});
        p.chooseSource(QStringLiteral("ClipBoard"));
        QVERIFY(!rig.chats.watching);
        QVERIFY(!rig.notifications.watching);
        QCOMPARE(rig.chats.starts, 1);
    }

    void aFloodIsCutPerPass()
    {
        ChatRig rig;
        rig.store.values.insert(QStringLiteral("ChatApps"), QStringLiteral("Chromium"));
        rig.begin();
        for (int i = 0; i < 50; ++i)
            rig.chats.say(QStringLiteral("Chromium"), QStringLiteral("#flood"), QStringLiteral("bot"),
                          QStringLiteral("line %1").arg(i));
        rig.chats.say(QStringLiteral("Chromium"), QStringLiteral("#calm"), QStringLiteral("ann"),
                      QString(1024 * 1024, u'x') + QStringLiteral(" \u202Eevil\u202C \u0007"));
        rig.pass();
        QCOMPARE(rig.speech.spoken.size(), ChatProgramReader::SpokenPerPass + 1);
        QCOMPARE(rig.speech.spoken.first(), QStringLiteral("LINE 0"));
        QVERIFY(rig.buddies().contains(QStringLiteral("ann")));
    }
};

QTEST_GUILESS_MAIN(TestChatPrograms)
#include "tst_chatprograms.moc"

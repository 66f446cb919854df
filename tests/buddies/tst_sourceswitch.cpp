// Switching sources and filling the buddy list: from AOL's buddy list
// window, from MSN's contacts, or with the chat room's or the clipboard's
// row; the own screen name; the failure messages and the fall-back.
#include "support/chatclients.h"
#include "support/programrig.h"

#include <QFile>
#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

namespace {

const QString AolMissing =
    QStringLiteral("AOL Instant Messenger not loaded, not logged in, or no buddies are logged on.");
const QString AolVisible =
    QStringLiteral("Please also be sure  AOL Instant Messenger is visible (not minimized)");
const QString MsnMissing = QStringLiteral("MSN Messenger not loaded or not logged in.");

QStringList rows(const PickListModel &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.text(i);
    return out;
}

void checkOnClipBoard(ProgramRig &rig)
{
    Program &p = *rig.program;
    QCOMPARE(p.sourceName(), QStringLiteral("ClipBoard"));
    QCOMPARE(p.currentSource().picture(), 11);
    QCOMPARE(p.currentSource().checkedMenu(), QStringLiteral("ClipBoard"));
    QCOMPARE(rig.store.values.value(QStringLiteral("TB")), QStringLiteral("ClipBoard"));
    QCOMPARE(rows(p.buddyList), QStringList{"ClipBoard"});
    QCOMPARE(p.buddyList.currentIndex(), 0);
}

} // namespace

class TestSourceSwitch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsOnTheClipBoardByDefault()
    {
        ProgramRig rig;
        rig.clipboard.heldText = QStringLiteral("copied before the start");
        QSignalSpy captions(&rig.program->currentSource(), &CurrentSource::captionChanged);
        Program &p = rig.start();
        QCOMPARE(p.sourceName(), QStringLiteral("ClipBoard"));
        QCOMPARE(captions.count(), 1);
        QCOMPARE(p.currentSource().picture(), 11);
        // At start no menu entry carries the check mark.
        QCOMPARE(p.currentSource().checkedMenu(), QString());
        QCOMPARE(rig.store.values.value(QStringLiteral("TB")), QStringLiteral("ClipBoard"));
        QCOMPARE(rows(p.buddyList), QStringList{"ClipBoard"});
        QCOMPARE(p.buddyList.subText(0), QStringLiteral("ClipBoard"));
        QCOMPARE(p.buddyList.icon(0), 11);
        QCOMPARE(p.buddyList.currentIndex(), 0);
        QCOMPARE(p.buddyList.selectedCount(), 1);
        QVERIFY(p.voices().buddyButtonsEnabled());
        // Text copied before the switch is not spoken.
        QCOMPARE(rig.clipboard.clears, 1);
        p.pollSource();
        QVERIFY(rig.speech.spoken.isEmpty());
    }

    // The source recorded last time is chosen after the voices and before
    // the acronyms; with the engine failing, none is.
    void startUsesTheStoredSource()
    {
        ProgramRig rig;
        rig.store.values.insert(QStringLiteral("TB"), QStringLiteral("AOL IM - Chat"));
        rig.store.values.insert(QStringLiteral("BuddyVoice^C^AOL Chat Room"),
                                QStringLiteral("150/60/German"));
        Program &p = rig.start();
        QCOMPARE(p.sourceName(), QStringLiteral("AOL IM - Chat"));
        QCOMPARE(rows(p.buddyList), QStringList{"AOL Chat Room"});
        QCOMPARE(p.buddyList.icon(0), 1);
        QCOMPARE(p.currentSource().picture(), 7);
        // The row is picked as if clicked: its voice is on the engine.
        QCOMPARE(rig.speech.currentVoice(), 3);
        QCOMPARE(rig.speech.speechSpeed(), 150);
        QCOMPARE(p.voiceList.currentIndex(), 2);
        QCOMPARE(rig.clipboard.clears, 0);
    }

    void engineFailureChoosesNoSource()
    {
        ProgramRig rig;
        rig.speech.failVoices = true;
        Program &p = rig.start();
        QCOMPARE(p.sourceName(), QStringLiteral("IM Program"));
        QCOMPARE(p.buddyList.count(), 0);
        QCOMPARE(rig.clipboard.clears, 0);
    }

    void emptyStoredSourceOnlyForgetsWhatWasRead()
    {
        ProgramRig rig;
        rig.store.values.insert(QStringLiteral("BuddyVoice^B^ClipBoard"), QStringLiteral("150/60/German"));
        Program &p = rig.start();
        p.voices().rowProfile(0)->lastText = QStringLiteral("seen");
        p.switchSource(QString(), 0);
        QCOMPARE(p.sourceName(), QStringLiteral("ClipBoard"));
        QCOMPARE(rows(p.buddyList), QStringList{"ClipBoard"});
        QCOMPARE(p.voices().rowProfile(0)->lastText, QString());
        QCOMPARE(p.voices().rowProfile(0)->voiceNumber, QStringLiteral("3"));
    }

    void aolBuddyList_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("buddies");
        QTest::newRow("headings are skipped")
            << QStringList{"Buddies (3/12)", "Bob", "Co-Workers (0/4)", "Ann"} << QStringList{"Bob", "Ann"};
        QTest::newRow("a line without / is a buddy")
            << QStringList{"Bob (away)", "Ann"} << QStringList{"Bob (away)", "Ann"};
        QTest::newRow("a line with / alone is a buddy")
            << QStringList{"a/b", "(c", "d)"} << QStringList{"a/b", "(c", "d)"};
        QTest::newRow("duplicate lines give one row")
            << QStringList{"Bob", "Ann", "Bob"} << QStringList{"Bob", "Ann"};
        QTest::newRow("NUL characters are dropped")
            << QStringList{QString::fromUtf16(u"Bo\0b", 4)} << QStringList{"Bob"};
    }
    void aolBuddyList()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, buddies);
        ProgramRig rig;
        rig.store.values.insert(QStringLiteral("BuddyVoice^A^Ann"), QStringLiteral("150/60/German"));
        Program &p = rig.start();
        ChatClients(rig.desktop).openAolBuddyList(QStringLiteral("jo"), lines);
        p.chooseSource(QStringLiteral("AOL IM"));
        QCOMPARE(rows(p.buddyList), buddies);
        for (int i = 0; i < buddies.size(); ++i)
            QCOMPARE(p.buddyList.icon(i), 1);
        QCOMPARE(p.sourceName(), QStringLiteral("AOL IM"));
        QCOMPARE(p.currentSource().picture(), 7);
        QCOMPARE(p.currentSource().checkedMenu(), QStringLiteral("AOL IM"));
        QCOMPARE(rig.store.values.value(QStringLiteral("TB")), QStringLiteral("AOL IM"));
        QCOMPARE(p.state().myScreenName, QStringLiteral("jo"));
        QCOMPARE(p.buddyList.currentIndex(), -1);
        QVERIFY(rig.prompts.messages.isEmpty());
        const int ann = p.buddyList.indexOf(QStringLiteral("Ann"));
        QCOMPARE(p.voices().rowProfile(ann < 0 ? 0 : ann)->voiceNumber,
                 ann < 0 ? QString() : QStringLiteral("3"));
    }

    // Without the usual window the buddy list is looked for in the dialog
    // windows, the first whose title holds "buddy list" in any letter case.
    void aolBuddyListInADialog()
    {
        ProgramRig rig;
        Program &p = rig.start();
        const auto dialog = [&](const QString &title, const QStringList &items) {
            const WindowHandle w = rig.desktop.addWindow(QStringLiteral("#32770"), title);
            const WindowHandle inner = rig.desktop.addChild(w, QStringLiteral("#32770"));
            rig.desktop.addListBox(inner, QStringLiteral("_Oscar_Tree"), items);
        };
        dialog(QStringLiteral("Find"), {"x", "Wrong"});
        rig.desktop.addWindow(QStringLiteral("Other"), QStringLiteral("Notes"));
        dialog(QStringLiteral("carol's buddy list"), {"Online", "Bob"});
        dialog(QStringLiteral("Dan's Buddy List"), {"Online", "Later"});
        p.chooseSource(QStringLiteral("AOL IM"));
        QCOMPARE(rows(p.buddyList), QStringList{"Bob"});
        // The screen name wants "Buddy List" in this exact case.
        QCOMPARE(p.state().myScreenName, QStringLiteral("Dan"));
    }

    void noAolClientFallsBackToTheClipBoard_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::newRow("client not running") << "none";
        QTest::newRow("window without a tree") << "no tree";
        QTest::newRow("only group headings") << "headings";
        QTest::newRow("only the unread first line") << "first line";
    }
    void noAolClientFallsBackToTheClipBoard()
    {
        QFETCH(QString, desktop);
        ProgramRig rig;
        rig.store.values.insert(QStringLiteral("TB"), QStringLiteral("MSN"));
        rig.desktop.messengerRunning = true;
        rig.desktop.contacts = QStringList{QStringLiteral("Bob")};
        Program &p = rig.start();
        rig.desktop.messengerRunning = false;
        ChatClients clients(rig.desktop);
        if (desktop == u"no tree")
            rig.desktop.addWindow(QStringLiteral("_Oscar_BuddyListWin"),
                                  QStringLiteral("jo's Buddy List Window"));
        else if (desktop == u"headings")
            clients.openAolBuddyList(QStringLiteral("jo"), {"Buddies (0/4)", "Family (0/2)"});
        else if (desktop == u"first line")
            clients.openAolBuddyList(QStringLiteral("jo"), {});
        rig.clipboard.heldText = QStringLiteral("old");
        p.chooseSource(QStringLiteral("AOL IM"));
        QCOMPARE(rig.prompts.texts(), QStringList({AolMissing, AolVisible}));
        for (const auto &message : rig.prompts.messages)
            QCOMPARE(message.icon, UserPrompts::Icon::Critical);
        checkOnClipBoard(rig);
        QCOMPARE(rig.clipboard.heldText, QString());
    }

    void msnContacts()
    {
        ProgramRig rig;
        rig.store.values.insert(QStringLiteral("BuddyVoice^M^Ann"), QStringLiteral("150/60/German"));
        Program &p = rig.start();
        rig.desktop.messengerRunning = true;
        rig.desktop.contacts = QStringList{"Bob", "Ann", "Bob", "Unreadable", "Cy"};
        rig.desktop.unreadableContacts = {3};
        p.chooseSource(QStringLiteral("MSN"));
        QCOMPARE(rows(p.buddyList), QStringList({"Bob", "Ann", "Cy"}));
        QCOMPARE(p.buddyList.icon(0), 3);
        QCOMPARE(p.sourceName(), QStringLiteral("MSN"));
        QCOMPARE(p.currentSource().picture(), 8);
        QCOMPARE(rig.store.values.value(QStringLiteral("TB")), QStringLiteral("MSN"));
        QCOMPARE(p.voices().rowProfile(1)->voiceNumber, QStringLiteral("3"));
        QCOMPARE(p.voices().rowProfile(0)->voiceNumber, QString());
        QCOMPARE(p.buddyList.currentIndex(), -1);
    }

    void noMsnClientFallsBackToTheClipBoard_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("cannot connect") << false;
        QTest::newRow("no contacts") << true;
    }
    void noMsnClientFallsBackToTheClipBoard()
    {
        QFETCH(bool, running);
        ProgramRig rig;
        Program &p = rig.start();
        rig.desktop.messengerRunning = running;
        p.chooseSource(QStringLiteral("MSN"));
        QCOMPARE(rig.prompts.texts(), QStringList{MsnMissing});
        QCOMPARE(rig.prompts.messages[0].icon, UserPrompts::Icon::Critical);
        checkOnClipBoard(rig);
    }

    // Every switch forgets what was read, the voices and the mutes, and
    // loads the stored voices again.
    void choosingTheSourceAgainRunsTheWholeSwitch()
    {
        ProgramRig rig;
        rig.store.values.insert(QStringLiteral("BuddyVoice^B^ClipBoard"), QStringLiteral("150/60/German"));
        Program &p = rig.start();
        p.toggleMute();
        p.speedSlider().userMove(300);
        p.speedSlider().userClick();
        rig.clipboard.heldText = QStringLiteral("x");
        p.pollSource();
        QCOMPARE(p.voices().rowProfile(0)->speed, 300);
        p.chooseSource(QStringLiteral("ClipBoard"));
        const BuddyProfile &profile = *p.voices().rowProfile(0);
        QCOMPARE(profile.speed, 150);
        QVERIFY(!profile.muted);
        QVERIFY(!p.voices().muteDown());
        QCOMPARE(profile.lastText, QString());
        QCOMPARE(rig.clipboard.clears, 2);
    }

    // A pick from the dictionary drop-down loads the dictionary and leaves
    // the buddies' voices, speeds, pitches and mutes alone.
    void dictionaryChoiceKeepsTheProfiles()
    {
        ProgramRig rig;
        QFile pirate(rig.dictionaries.filePath(QStringLiteral("Pirate.imt")));
        QVERIFY(pirate.open(QIODevice::WriteOnly));
        pirate.write("HELLO\tahoy\n");
        pirate.close();
        rig.desktop.messengerRunning = true;
        rig.desktop.contacts = QStringList{"Bob", "Ann"};
        rig.store.values.insert(QStringLiteral("TB"), QStringLiteral("MSN"));
        rig.store.values.insert(QStringLiteral("BuddyVoice^M^Bob"), QStringLiteral("150/60/German"));
        Program &p = rig.start();
        QCOMPARE(p.translateMenu().entryText(1), QStringLiteral("Pirate"));
        p.buddyList.pick(1);
        p.toggleMute();
        p.voices().rowProfile(0)->lastText = QStringLiteral("seen");

        p.switchSource(QStringLiteral("Pirate"), 2);
        QCOMPARE(p.translateMenu().entryText(1), QStringLiteral("* Pirate"));
        QCOMPARE(p.translations.count(), 1);
        QCOMPARE(rig.store.values.value(QStringLiteral("Dictionary")), QStringLiteral("Pirate"));
        QCOMPARE(p.sourceName(), QStringLiteral("MSN"));
        QCOMPARE(rows(p.buddyList), QStringList({"Bob", "Ann"}));
        QCOMPARE(p.voices().rowProfile(0)->voiceNumber, QStringLiteral("3"));
        QCOMPARE(p.voices().rowProfile(0)->speed, 150);
        QCOMPARE(p.voices().rowProfile(0)->lastText, QString());
        QVERIFY(p.voices().rowProfile(1)->muted);
        QVERIFY(!p.applySenderVoice(QStringLiteral("Ann")));
    }

    void myScreenName_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophe") << QStringList{"jo's Buddy List Window"} << "jo";
        QTest::newRow("first blank") << QStringList{"jo Buddy List"} << "jo";
        QTest::newRow("apostrophe after a blank") << QStringList{"jo smith's Buddy List"} << "jo smith";
        QTest::newRow("nothing before the phrase") << QStringList{"Buddy List"} << "Buddy";
        QTest::newRow("letter case counts") << QStringList{"jo's buddy list", "ann's Buddy List"} << "ann";
        QTest::newRow("leading blank gives nothing; the search goes on")
            << QStringList{" jo Buddy List", "ann's Buddy List"} << "ann";
        QTest::newRow("none") << QStringList{"Inbox"} << "";
    }
    void myScreenName()
    {
        QFETCH(QStringList, titles);
        QFETCH(QString, name);
        ProgramRig rig;
        Program &p = rig.start();
        for (const QString &title : titles)
            rig.desktop.addWindow(QStringLiteral("#32770"), title);
        p.chooseSource(QStringLiteral("AOL IM"));
        QCOMPARE(p.state().myScreenName, name);
    }

    // Looked for only while unknown, never cleared; Stop ends the search.
    void myScreenNameIsKeptOnceFound()
    {
        ProgramRig rig;
        Program &p = rig.start();
        ChatClients clients(rig.desktop);
        const WindowHandle list = clients.openAolBuddyList(QStringLiteral("jo"), {"Bob"});
        p.state().stopRequested = true;
        p.chooseSource(QStringLiteral("AOL IM"));
        QCOMPARE(p.state().myScreenName, QString());
        p.state().stopRequested = false;
        p.chooseSource(QStringLiteral("AOL IM"));
        QCOMPARE(p.state().myScreenName, QStringLiteral("jo"));
        rig.desktop.setTitle(list, QStringLiteral("ann's Buddy List Window"));
        p.chooseSource(QStringLiteral("AOL IM"));
        p.chooseSource(QStringLiteral("MSN"));
        QCOMPARE(p.state().myScreenName, QStringLiteral("jo"));
    }

    void menuCheckMarkFollowsThePick()
    {
        ProgramRig rig;
        Program &p = rig.start();
        QSignalSpy checks(&p.currentSource(), &CurrentSource::checkedMenuChanged);
        p.chooseSource(QStringLiteral("AOL IM - Chat"));
        QCOMPARE(p.currentSource().checkedMenu(), QStringLiteral("AOL IM - Chat"));
        QCOMPARE(rig.store.values.value(QStringLiteral("TB")), QStringLiteral("AOL IM - Chat"));
        p.chooseSource(QStringLiteral("ClipBoard"));
        QCOMPARE(p.currentSource().checkedMenu(), QStringLiteral("ClipBoard"));
        QVERIFY(checks.count() >= 2);
    }
};

QTEST_MAIN(TestSourceSwitch)
#include "tst_sourceswitch.moc"

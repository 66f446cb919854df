// Each buddy's voice: parsing stored values, putting a sender's voice on the
// engine, showing a picked buddy, Save, Mute, Test and slider clicks, and the
// stored profiles round-tripping through the real settings file.
#include "buddies/buddyprofiles.h"
#include "platform/storage/inisettingsstore.h"
#include "support/chatclients.h"
#include "support/programrig.h"

#include <QSet>
#include <QTemporaryDir>

#include <QtTest>
#include <algorithm>

using namespace vocalia;
using namespace vocalia::test;

namespace {

// With the default contacts of startOnMsn, Bob is row 0 and Ann is row 1; the tests below pick
// them by these numbers.
const QString Bob = QStringLiteral("Bob");
const QString Ann = QStringLiteral("Ann");

// A program on the MSN source with the given contacts listed.
Program &startOnMsn(ProgramRig &rig, const QStringList &contacts = {Bob, Ann})
{
    // All of this is set before rig.start(), so the program finds the messenger, its contacts and
    // the stored source as it starts, and tests can use the buddy list without calling
    // chooseSource.
    rig.desktop.messengerRunning = true;
    rig.desktop.contacts = contacts;
    rig.store.values.insert(QStringLiteral("TB"), QStringLiteral("MSN"));
    return rig.start();
}

} // namespace

// The class has no fields: each test that needs a program builds its own ProgramRig, so profiles,
// prompts, stored values and recorded engine calls never pass from one test to the next. Voice
// numbers count from 1 and list rows from 0, which is why row 2 of the voice list goes with voice
// 3 throughout.
class TestBuddyVoices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The letter is the middle part of the key a voice is stored under, as in BuddyVoice^C^AOL
    // Chat Room. Changing a letter would leave voices already stored under the old one unfound.
    void sourceLetter_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("letter");
        QTest::newRow("AOL IM") << "AOL IM"
                                << "A";
        // This caption begins with the whole of the previous one and must still give its own
        // letter, so a match on the start of the caption would not do.
        QTest::newRow("AOL chat") << "AOL IM - Chat"
                                  << "C";
        QTest::newRow("MSN") << "MSN"
                             << "M";
        QTest::newRow("clipboard") << "ClipBoard"
                                   << "B";
        QTest::newRow("Pidgin") << "Pidgin"
                                << "P";
        QTest::newRow("Konversation") << "Konversation"
                                      << "K";
        QTest::newRow("desktop notifications") << "Desktop notifications"
                                               << "N";
        QTest::newRow("no source yet") << "IM Program"
                                       << "";
    }
    void sourceLetter()
    {
        QFETCH(QString, caption);
        QFETCH(QString, letter);
        // The qualifier is needed: inside the class the plain name finds the test slot, which
        // takes no arguments, and hides the function under test.
        QCOMPARE(vocalia::sourceLetter(caption), letter);
    }

    // The record starts at speed 11, pitch 22, voice "2", with text seen.
    void parseBuddyVoice_data()
    {
        // A value reads speed/pitch/voice name. The expected voice is the name's place in the list
        // filled by the test, counted from 1 and kept as text, so German, the third, is "3".
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("pitch");
        QTest::addColumn<QString>("voice");
        QTest::newRow("all three") << "150/100/German" << 150 << 100 << "3";
        // An unknown voice costs only the voice: 120 and 80 are taken, and the record keeps its
        // "2".
        QTest::newRow("voice not installed") << "120/80/Sam" << 120 << 80 << "2";
        // Parsing does not limit the numbers; the sliders do that, as saveStoresTheVoice shows.
        QTest::newRow("negative numbers") << "-5/-7/German" << -5 << -7 << "3";
        // Each number falls back by itself: "fast" leaves speed at 11, while the pitch and voice
        // after it are still read.
        QTest::newRow("speed not a number") << "fast/80/German" << 11 << 80 << "3";
        QTest::newRow("pitch not a number") << "150/high/German" << 150 << 22 << "3";
        QTest::newRow("empty numbers") << "//German" << 11 << 22 << "3";
        QTest::newRow("no slash: all of it is the voice") << "German" << 11 << 22 << "3";
        // With a single slash the second part is the voice, not the pitch, so "150/German" sets
        // speed 150 and voice 3 and keeps pitch 22.
        QTest::newRow("one slash: no pitch") << "150/German" << 150 << 22 << "3";
        // Only the first two slashes separate; whatever follows them belongs to the name, which is
        // the fourth in the list.
        QTest::newRow("voice name with slashes") << "90/10/Voice/With/Slashes" << 90 << 10 << "4";
        QTest::newRow("voice names compare exactly") << "90/10/german" << 90 << 10 << "2";
        QTest::newRow("empty value") << "" << 11 << 22 << "2";
    }
    void parseBuddyVoice()
    {
        QFETCH(QString, value);
        QFETCH(int, speed);
        QFETCH(int, pitch);
        QFETCH(QString, voice);
        PickListModel voiceList;
        for (const char *name :
             {"English (America)", "English (Great Britain)", "German", "Voice/With/Slashes"})
            voiceList.append(QString::fromLatin1(name));
        // Pitch stands before speed in this initialiser: 22 is the pitch and 11 the speed. The two
        // differ from each other and from the numbers in the rows, so a swapped or wrongly kept
        // value shows.
        BuddyProfile profile{QStringLiteral("seen"), 22, 11, true, QStringLiteral("2")};
        vocalia::parseBuddyVoice(profile, value, voiceList);
        QCOMPARE(profile.speed, speed);
        QCOMPARE(profile.pitch, pitch);
        QCOMPARE(profile.voiceNumber, voice);
        // The seen text is cleared for every row, even the empty value, while the mute set above
        // survives the parsing.
        QCOMPARE(profile.lastText, QString());
        QVERIFY(profile.muted);
    }

    // The answer is true for a listed sender who is not muted, with or without a voice. The
    // selected column is the buddy row expected afterwards, -1 for none.
    void applySenderVoice_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("muteBob");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("engineCalls");
        // The calls are compared as a list, so their order counts as well: voice, then speed, then
        // pitch.
        QTest::newRow("stored voice")
            << "Bob" << false << true << 0
            << QStringList{"setCurrentVoice 3", "setSpeechSpeed 150", "setSpeechPitch 60"};
        QTest::newRow("no voice: engine untouched") << "Ann" << false << true << 1 << QStringList();
        QTest::newRow("not listed") << "Zed" << false << false << -1 << QStringList();
        // Bob is listed and has a voice, yet a muted sender is neither selected nor put on the
        // engine.
        QTest::newRow("muted") << "Bob" << true << false << -1 << QStringList();
        QTest::newRow("letter case counts") << "bob" << false << false << -1 << QStringList();
    }
    void applySenderVoice()
    {
        QFETCH(QString, sender);
        QFETCH(bool, muteBob);
        QFETCH(bool, answer);
        QFETCH(int, selected);
        QFETCH(QStringList, engineCalls);
        ProgramRig rig;
        rig.store.values.insert(QStringLiteral("BuddyVoice^M^Bob"), QStringLiteral("150/60/German"));
        Program &p = startOnMsn(rig);
        if (muteBob) {
            // toggleMute acts on the picked buddy, so Bob has to be picked first. That pick also
            // selects him and puts his voice on the engine; both traces are removed here, or they
            // would be taken for the work of applySenderVoice.
            p.buddyList.pick(0);
            p.toggleMute();
            p.buddyList.setCurrentIndex(-1);
            rig.speech.calls.clear();
        }
        // Taken just before the call: the engine may go to speed 150, but the slider and the voice
        // list must still show what they showed here.
        const int speed = p.speedSlider().value();
        const int voiceRow = p.voiceList.currentIndex();
        QCOMPARE(p.applySenderVoice(sender), answer);
        QCOMPARE(p.buddyList.currentIndex(), selected);
        QCOMPARE(p.buddyList.selectedCount(), selected >= 0 ? 1 : 0);
        QCOMPARE(rig.speech.calls, engineCalls);
        // The controls are left alone.
        QCOMPARE(p.speedSlider().value(), speed);
        QCOMPARE(p.voiceList.currentIndex(), voiceRow);
        // The button follows picks and toggles, not senders: after the set-up mute it is still
        // down, although no row is current any more.
        QCOMPARE(p.voices().muteDown(), muteBob);
    }

    // Picking a buddy goes further than applySenderVoice: the sliders and the voice list move
    // along with the engine.
    void showBuddyProfile()
    {
        ProgramRig rig;
        rig.store.values.insert(QStringLiteral("BuddyVoice^M^Bob"), QStringLiteral("150/60/German"));
        Program &p = startOnMsn(rig);
        QVERIFY(!p.voices().buddyButtonsEnabled());
        // Connected before the first pick, so that a click signal from the voice list at any later
        // point is counted.
        QSignalSpy voiceClicks(&p.voiceList, &PickListModel::picked);

        // Nothing chosen: nothing happens.
        p.showBuddyProfile();
        QVERIFY(rig.speech.calls.isEmpty());

        p.buddyList.pick(0);
        QVERIFY(p.voices().buddyButtonsEnabled());
        QCOMPARE(rig.speech.currentVoice(), 3);
        QCOMPARE(rig.speech.speechSpeed(), 150);
        QCOMPARE(rig.speech.speechPitch(), 60);
        QCOMPARE(p.speedSlider().value(), 150);
        QCOMPARE(p.pitchSlider().value(), 60);
        // Set from code: the voice list's click, which would reset speed and
        // pitch, does not run.
        QCOMPARE(p.voiceList.currentIndex(), 2);
        QCOMPARE(voiceClicks.count(), 0);
        QVERIFY(!p.voices().muteDown());

        // No voice: the first voice, speed, pitch and sliders as they were.
        p.buddyList.pick(1);
        // For a buddy without a voice, a pick puts the engine on voice 1, whereas applySenderVoice
        // leaves the engine untouched. Speed 150 is still Bob's, left from the pick before.
        QCOMPARE(rig.speech.currentVoice(), 1);
        QCOMPARE(p.voiceList.currentIndex(), 0);
        QCOMPARE(rig.speech.speechSpeed(), 150);
        QCOMPARE(p.speedSlider().value(), 150);
        QCOMPARE(voiceClicks.count(), 0);
    }

    // The Mute button shows the picked buddy's mute, with or without a voice.
    void muteButtonFollowsThePickedBuddy_data()
    {
        // An empty value means that no key is put in the store at all.
        QTest::addColumn<QString>("stored");
        QTest::newRow("with a voice") << "150/60/German";
        QTest::newRow("without a voice") << "";
    }
    void muteButtonFollowsThePickedBuddy()
    {
        QFETCH(QString, stored);
        ProgramRig rig;
        if (!stored.isEmpty())
            rig.store.values.insert(QStringLiteral("BuddyVoice^M^Bob"), stored);
        Program &p = startOnMsn(rig);
        QSignalSpy muteChanges(&p.voices(), &BuddyVoices::muteDownChanged);
        p.buddyList.pick(0);
        p.toggleMute();
        QVERIFY(p.voices().muteDown());
        p.buddyList.pick(1);
        QVERIFY(!p.voices().muteDown());
        p.buddyList.pick(0);
        QVERIFY(p.voices().muteDown());
        QVERIFY(!p.applySenderVoice(Bob));
        // Unmuting from there really unmutes.
        p.toggleMute();
        QVERIFY(!p.voices().muteDown());
        QVERIFY(p.applySenderVoice(Bob));
        // The signal comes only when the state really changes: down on the first toggle, up on
        // picking Ann, down on returning to Bob, up on the last toggle. The first pick of an
        // unmuted Bob and the two applySenderVoice calls add nothing.
        QCOMPARE(muteChanges.count(), 4);
    }

    void muteTwiceLeavesTheBuddyUnmuted()
    {
        ProgramRig rig;
        Program &p = startOnMsn(rig);
        p.buddyList.pick(1);
        p.toggleMute();
        p.toggleMute();
        QVERIFY(!p.voices().muteDown());
        // Both the button and the record are checked, since the button could come up while the
        // buddy stayed muted.
        QVERIFY(!p.voices().rowProfile(1)->muted);
        QVERIFY(p.applySenderVoice(Ann));
        // Mute lives in memory only.
        QVERIFY(!rig.store.values.keys().join(u' ').contains(QStringLiteral("BuddyVoice")));
    }

    void commandsNeedABuddy_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        // Save has a text and an icon of its own; the other four commands share theirs.
        QTest::newRow("Save") << "save"
                              << "Please Select Item First." << int(UserPrompts::Icon::Critical);
        QTest::newRow("Mute") << "mute"
                              << "Please select buddy first." << int(UserPrompts::Icon::Information);
        QTest::newRow("Test") << "test"
                              << "Please select buddy first." << int(UserPrompts::Icon::Information);
        QTest::newRow("speed slider") << "speed"
                                      << "Please select buddy first." << int(UserPrompts::Icon::Information);
        QTest::newRow("pitch slider") << "pitch"
                                      << "Please select buddy first." << int(UserPrompts::Icon::Information);
    }
    void commandsNeedABuddy()
    {
        QFETCH(QString, command);
        QFETCH(QString, message);
        QFETCH(int, icon);
        ProgramRig rig;
        Program &p = startOnMsn(rig);
        QCOMPARE(p.buddyList.currentIndex(), -1);
        // Counted after the start, so that only a write made by the command itself would show.
        const int writes = rig.store.writes;
        if (command == u"save")
            p.saveBuddyVoice();
        else if (command == u"mute")
            p.toggleMute();
        else if (command == u"test")
            p.testVoice();
        else if (command == u"speed") {
            // The move alone drives the engine, and the click is what asks for a buddy. Together
            // they must give a single prompt.
            p.speedSlider().userMove(300);
            p.speedSlider().userClick();
        } else {
            p.pitchSlider().userMove(90);
            p.pitchSlider().userClick();
        }
        // Comparing the whole list also rules out a second prompt. A failed QCOMPARE leaves the
        // test function, so the index 0 on the next line is reached only when there is a message.
        QCOMPARE(rig.prompts.texts(), QStringList{message});
        QCOMPARE(int(rig.prompts.messages[0].icon), icon);
        QVERIFY(rig.speech.spoken.isEmpty());
        QCOMPARE(rig.store.writes, writes);
        QVERIFY(!p.voices().muteDown());
        // A moved slider still reaches the engine at once.
        if (command == u"speed")
            QCOMPARE(rig.speech.speechSpeed(), 300);
    }

    // A click on a slider changes the picked buddy's record and goes no further; the store is
    // written by Save.
    void sliderClicksChangeTheProfileInMemory()
    {
        ProgramRig rig;
        Program &p = startOnMsn(rig);
        p.buddyList.pick(1);
        const int writes = rig.store.writes;
        p.speedSlider().userMove(300);
        p.speedSlider().userClick();
        p.pitchSlider().userMove(90);
        p.pitchSlider().userClick();
        QCOMPARE(p.voices().rowProfile(1)->speed, 300);
        QCOMPARE(p.voices().rowProfile(1)->pitch, 90);
        QCOMPARE(rig.store.writes, writes);
        QVERIFY(rig.prompts.messages.isEmpty());
    }

    void testSpeaksWithoutWaiting()
    {
        ProgramRig rig;
        Program &p = startOnMsn(rig);
        p.buddyList.pick(0);
        rig.speech.readsUntilDone = 0;
        p.testVoice();
        // Checked as soon as testVoice returns, with no drainSpeech between: the phrase must
        // already have reached the engine.
        QCOMPARE(rig.speech.spoken, QStringList{"testing testing one two three"});
        QCOMPARE(rig.pump.waits, 0);
    }

    void saveStoresTheVoice_data()
    {
        // The name must be a row that the chosen source lists. The clipboard and the chat room
        // each have a row of their own, which does not come from the MSN contacts.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("clipboard") << "ClipBoard"
                                   << "ClipBoard"
                                   << "BuddyVoice^B^ClipBoard";
        QTest::newRow("chat room") << "AOL IM - Chat"
                                   << "AOL Chat Room"
                                   << "BuddyVoice^C^AOL Chat Room";
        QTest::newRow("MSN") << "MSN"
                             << "Bob"
                             << "BuddyVoice^M^Bob";
    }
    void saveStoresTheVoice()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(QString, key);
        ProgramRig rig;
        Program &p = startOnMsn(rig);
        p.chooseSource(source);
        // Picked after chooseSource, because the list shows the buddies of the current source.
        p.buddyList.pick(p.buddyList.indexOf(name));
        // Gives Repeat something to remember. The queue is drained before Save, so this text has
        // been spoken by the time the confirmation comes.
        p.speechQueue().enqueue(plainUtterance(QStringLiteral("said before")), [](bool) {});
        QVERIFY(rig.drainSpeech());
        // The voice goes first: a click in the voice list resets speed and pitch, so picking it
        // after the slider moves would lose them.
        p.voiceList.pick(2);
        p.speedSlider().userMove(150);
        p.pitchSlider().userMove(-5); // kept within the slider's range
        p.saveBuddyVoice();
        const int row = p.buddyList.indexOf(name);
        // Save reads the controls: speed 150, pitch moved to -5 but held at 0, and the name of
        // voice row 2, which gives "150/0/German".
        QCOMPARE(rig.store.values.value(key), QStringLiteral("150/0/German"));
        QCOMPARE(p.buddyList.subText(row), QStringLiteral("150/0/German"));
        const BuddyProfile &profile = *p.voices().rowProfile(row);
        QCOMPARE(profile.voiceNumber, QStringLiteral("3"));
        QCOMPARE(profile.speed, 150);
        QCOMPARE(profile.pitch, 0);
        // Only the last entry is compared, because the earlier utterance is in the list too.
        QCOMPARE(rig.speech.spoken.last(), QStringLiteral("Voice Assigned to ") + name);
        // The confirmation is not what Repeat says.
        QCOMPARE(p.state().lastSpokenText, QStringLiteral("said before"));
    }

    // The same name under two sources keeps two profiles.
    void sameNameUnderTwoSources()
    {
        ProgramRig rig;
        ChatClients clients(rig.desktop);
        // Bob is put on the AOL list before the start as well, so the two sources hold the same
        // name with different stored voices.
        clients.openAolBuddyList(QStringLiteral("me"), {Bob});
        rig.store.values.insert(QStringLiteral("BuddyVoice^A^Bob"), QStringLiteral("100/10/German"));
        rig.store.values.insert(QStringLiteral("BuddyVoice^M^Bob"),
                                QStringLiteral("200/90/English (Great Britain)"));
        Program &p = startOnMsn(rig, {Bob});
        QCOMPARE(p.voices().rowProfile(0)->voiceNumber, QStringLiteral("2"));
        QCOMPARE(p.voices().rowProfile(0)->speed, 200);
        // Row 0 is Bob before and after the change; only the source differs, and with it the
        // record.
        p.chooseSource(QStringLiteral("AOL IM"));
        QCOMPARE(p.voices().rowProfile(0)->voiceNumber, QStringLiteral("3"));
        QCOMPARE(p.voices().rowProfile(0)->speed, 100);

        p.buddyList.pick(0);
        // Only the speed is moved. Picking the row had already set the pitch slider to 10 and the
        // voice list to German, and Save takes them from there, so the stored value becomes
        // "333/10/German".
        p.speedSlider().userMove(333);
        p.saveBuddyVoice();
        QCOMPARE(rig.store.values.value(QStringLiteral("BuddyVoice^A^Bob")), QStringLiteral("333/10/German"));
        QCOMPARE(rig.store.values.value(QStringLiteral("BuddyVoice^M^Bob")),
                 QStringLiteral("200/90/English (Great Britain)"));
    }

    // Saved through the real settings file, read back by a new run.
    void storedProfilesRoundTripThroughTheSettingsFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Vocalia!.ini"));
        // The first name mixes separators, quotes, brackets, outer spaces and letters beyond
        // ASCII, and the second looks like a section header. All of it has to survive being part
        // of a key in an INI file.
        const QStringList names{QStringLiteral(" b/o\\b=;#%[x]{y}^~'\"!?*$&|@`,.é日 "),
                                QStringLiteral("[Settings]"), QStringLiteral("Ann"), QStringLiteral("Bob")};
        {
            // The store is declared before the rig that holds a pointer to it, so it is destroyed
            // after the rig. The block ends both before the file is opened again.
            IniSettingsStore ini(file);
            ini.writeSetting(QStringLiteral("BuddyVoice^M^Bob"), QStringLiteral("120/80/Sam"));
            ProgramRig rig(&ini);
            rig.desktop.messengerRunning = true;
            rig.desktop.contacts = names;
            Program &p = rig.start();
            p.chooseSource(QStringLiteral("MSN"));
            // Stops short of row 3, Bob, so his value stays as written above. Each row gets
            // numbers of its own: row 2, Ann, is saved with voice 3, speed 102 and pitch 12, and a
            // mix-up between names would show.
            for (int row = 0; row < 3; ++row) {
                p.buddyList.pick(row);
                p.voiceList.pick(row);
                p.speedSlider().userMove(100 + row);
                p.pitchSlider().userMove(10 + row);
                p.saveBuddyVoice();
            }
        }
        // A new store object, so the values have to come from the file and not from the first
        // run's memory.
        IniSettingsStore ini(file);
        ProgramRig rig(&ini);
        rig.desktop.messengerRunning = true;
        rig.desktop.contacts = names;
        Program &p = rig.start();
        // This run chooses no source; it comes up on the one chosen in the first run.
        QCOMPARE(p.sourceName(), QStringLiteral("MSN"));
        for (int row = 0; row < 3; ++row) {
            const BuddyProfile &profile = *p.voices().rowProfile(row);
            QCOMPARE(profile.voiceNumber, QString::number(row + 1));
            QCOMPARE(profile.speed, 100 + row);
            QCOMPARE(profile.pitch, 10 + row);
        }
        // Sam is not installed: speed and pitch, no voice.
        QCOMPARE(p.voices().rowProfile(3)->speed, 120);
        QCOMPARE(p.voices().rowProfile(3)->pitch, 80);
        // An unknown voice leaves the record's voice as it was, and in a fresh record that is
        // empty.
        QCOMPARE(p.voices().rowProfile(3)->voiceNumber, QString());
        // Rows filled from the store show no stored value.
        QCOMPARE(p.buddyList.subText(0), QString());
    }

    // A sender's record is theirs under one source, whichever row shows
    // them: a row put before theirs moves nothing, another source has
    // records of its own, and a record stays in place when the table grows
    // or is cleared.
    void recordsAreKeptBySourceAndSender()
    {
        ProgramRig rig;
        rig.store.values.insert(QStringLiteral("BuddyVoice^M^Ann"), QStringLiteral("150/60/German"));
        Program &p = startOnMsn(rig);
        // The pointer is kept across the insert below and compared again, which tests that the
        // record itself stays put and not just its values.
        const BuddyProfile *ann = p.voices().rowProfile(p.buddyList.indexOf(Ann));
        QCOMPARE(ann->voiceNumber, QStringLiteral("3"));
        p.buddyList.insert(0, QStringLiteral("Zed"));
        QCOMPARE(p.buddyList.indexOf(Ann), 2);
        QCOMPARE(p.voices().rowProfile(2), ann);
        // Zed now stands in the row that was Bob's and must get an empty record, not the one that
        // used to show there.
        QCOMPARE(p.voices().rowProfile(0)->voiceNumber, QString());
        // A row just past the end and a negative row both give nullptr, so callers must check
        // before using the result.
        QCOMPARE(p.voices().rowProfile(p.buddyList.count()), nullptr);
        QCOMPARE(p.voices().rowProfile(-1), nullptr);

        BuddyProfiles profiles;
        // find only looks and gives nullptr for an unknown sender, while of creates the missing
        // record, with speed 0 to begin with.
        QCOMPARE(profiles.find(QStringLiteral("MSN"), Ann), nullptr);
        BuddyProfile *msnAnn = profiles.of(QStringLiteral("MSN"), Ann);
        msnAnn->speed = 200;
        BuddyProfile *pidginAnn = profiles.of(QStringLiteral("Pidgin"), Ann);
        QVERIFY(pidginAnn != msnAnn);
        QCOMPARE(pidginAnn->speed, 0);
        // Adds enough records to make the table grow several times. Callers keep pointers to
        // records, so a container that moved its elements while growing would leave them dangling.
        for (int n = 0; n < 1000; ++n)
            profiles.of(QStringLiteral("MSN"), QString::number(n));
        QCOMPARE(profiles.of(QStringLiteral("MSN"), Ann), msnAnn);
        QCOMPARE(profiles.find(QStringLiteral("MSN"), Ann), msnAnn);
        profiles.clearAll();
        // Clearing resets records in place and does not free them: Ann's address is the same as
        // before, and her speed has gone from 200 to 0.
        QCOMPARE(profiles.of(QStringLiteral("MSN"), Ann), msnAnn);
        QCOMPARE(msnAnn->speed, 0);
    }

    // What the pipeline asks: a listed sender's voice, changing nothing;
    // none for a muted or unlisted one.
    void senderVoiceChangesNothing()
    {
        ProgramRig rig;
        rig.store.values.insert(QStringLiteral("BuddyVoice^M^Ann"), QStringLiteral("150/60/German"));
        Program &p = startOnMsn(rig);
        // Set to a voice other than Ann's 3, so that a senderVoice call that touched the engine
        // would be noticed below.
        rig.speech.setCurrentVoice(1);
        const std::optional<SenderVoice> ann = p.voices().senderVoice(Ann);
        QVERIFY(ann);
        QCOMPARE(ann->voice, 3);
        QCOMPARE(ann->speed, 150);
        QCOMPARE(ann->pitch, 60);
        const std::optional<SenderVoice> bob = p.voices().senderVoice(Bob);
        QVERIFY(bob);
        // Voice 0 stands for a listed sender without a voice, free for this use because real
        // voices start at 1. It differs from the empty optional, which means that the sender is
        // muted or not listed.
        QCOMPARE(bob->voice, 0);
        QVERIFY(!p.voices().senderVoice(QStringLiteral("Zed")));
        QCOMPARE(rig.speech.currentVoice(), 1);
        QCOMPARE(p.buddyList.currentIndex(), -1);

        p.buddyList.pick(p.buddyList.indexOf(Ann));
        p.toggleMute();
        QVERIFY(!p.voices().senderVoice(Ann));
        // Takes the selection off Ann, so the row found afterwards can only come from showSpeaker.
        p.buddyList.setCurrentIndex(-1);
        p.voices().showSpeaker(Bob);
        QCOMPARE(p.buddyList.currentText(), Bob);
        QVERIFY(p.buddyList.isSelected(p.buddyList.indexOf(Bob)));
    }
};

// Creates the application object and runs the slots. The .moc file is included after it because a
// Q_OBJECT class defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestBuddyVoices)
#include "tst_buddyvoices.moc"

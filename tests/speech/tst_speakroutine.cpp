/*
 * Drives SpeakRoutine through fakes for the engine, event pump, prompts and view, so that no audio
 * device or window is needed. A test builds its own Rig, prepares the fakes or the shared
 * RunState, calls speakOut, and then checks what reached the fakes and what is left in the state.
 * Time passes only as far as a test makes it: the pump's onCall hook runs inside the wait of
 * speakOut, where a test can tick the counter, ask for a stop or close the program.
 */
#include "base/runstate.h"
#include "speech/speakroutine.h"
#include "support/fakeeventpump.h"
#include "support/fakespeakoutview.h"
#include "support/recordingspeech.h"
#include "support/scriptedprompts.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

namespace {
// The order of the members matters. They are built from top to bottom and destroyed in reverse, so
// speaker, which is made from all the others, must stay last.
struct Rig
{
    RunState state;
    RecordingSpeech speech;
    FakeEventPump pump;
    ScriptedPrompts prompts;
    FakeSpeakOutView view{state};
    SpeakRoutine speaker{state, speech, pump, prompts, view};
};

// Both texts are compared whole and in this order, so a change of wording in the routine has to be
// made here too.
const QString kAudio1 = QStringLiteral("Unable to access audio device (in use).");
const QString kAudio2 = QStringLiteral("Be sure you have disabled your IM sounds in your program of choice.");
} // namespace

class TestSpeakRoutine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void remembersForRepeat_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("remembered");
        QTest::newRow("plain text") << "old"
                                    << "hello there"
                                    << "hello there";
        QTest::newRow("empty text empties it") << "old"
                                               << ""
                                               << "";
        // A confirmation leaves the older text in place for Repeat. The next row shows that upper
        // and lower case make no difference.
        QTest::newRow("save confirmation") << "old"
                                           << "Voice Assigned to Bob"
                                           << "old";
        QTest::newRow("confirmation in other case") << "old"
                                                    << "vOiCe aSSigned TO bob"
                                                    << "old";
        // Cleaning applies to what is spoken and shown. The remembered text keeps its line breaks
        // and runs of spaces.
        QTest::newRow("kept as passed") << "old"
                                        << "a\r\n\r\nb   c"
                                        << "a\r\n\r\nb   c";
    }
    void remembersForRepeat()
    {
        QFETCH(QString, before);
        QFETCH(QString, text);
        QFETCH(QString, remembered);
        Rig rig;
        rig.state.lastSpokenText = before;
        // With false, speakOut does not wait for the speech to end.
        rig.speaker.speakOut(text, false);
        QCOMPARE(rig.state.lastSpokenText, remembered);
    }

    void repeatAfterConfirmationSaysTheEarlierText()
    {
        Rig rig;
        rig.speech.readsUntilDone = 1;
        rig.speaker.speakOut(QStringLiteral("first message"), false);
        rig.speaker.speakOut(QStringLiteral("Voice Assigned to Ann"), false);
        rig.speaker.menuRepeat();
        QCOMPARE(rig.speech.spoken, QStringList({"first message", "Voice Assigned to Ann", "first message"}));
    }

    void emptyTextDoesNothing()
    {
        Rig rig;
        // The window is wanted here, so a count of 0 below shows that the empty text kept it shut.
        rig.view.wanted = true;
        rig.speaker.speakOut(QString(), true);
        QVERIFY(rig.speech.calls.isEmpty());
        QVERIFY(rig.view.pointerChanges.isEmpty());
        QCOMPARE(rig.view.opened, 0);
        rig.speaker.menuRepeat(); // nothing remembered: Repeat says nothing
        QVERIFY(rig.speech.spoken.isEmpty());
    }

    void cleansWhitespace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("line breaks and a run of spaces") << "one\r\n\r\ntwo three   four"
                                                         << "one two three four";
        QTest::newRow("vertical tab") << "a\vb"
                                      << "a b";
        // One pass that turns two spaces into one would leave 500 of these 1000, so the run has to
        // be reduced until a single space is left.
        QTest::newRow("long run") << QString("a") + QString(1000, ' ') + "b"
                                  << "a b";
        QTest::newRow("tabs stay") << "a\tb"
                                   << "a\tb";
    }
    void cleansWhitespace()
    {
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        Rig rig;
        // With the window open the view gets the text as well, and it must be the same cleaned
        // text that the engine gets.
        rig.state.textWindowOpen = true;
        rig.speaker.speakOut(text, false);
        QCOMPARE(rig.speech.spoken, QStringList{spoken});
        QCOMPARE(rig.view.shown, QStringList{spoken});
    }

    void pendingStopLeavesRunsOfSpaces()
    {
        RunState state;
        // A pending stop cuts short the collapsing of runs, but the line break still becomes a
        // space: the two spaces after "a" stay, and "b\nc" turns into "b c".
        state.stopRequested = true;
        QCOMPARE(SpeakRoutine::cleanWhitespace(QStringLiteral("a  b\nc"), state), QStringLiteral("a  b c"));
    }

    void stopFlagAndCounterResetBeforeSpeaking()
    {
        Rig rig;
        rig.state.stopRequested = true;
        // 42 is already past the limit of five, so without the reset a waiting call would give up
        // at once.
        rig.state.secondsCounter = 42;
        rig.speaker.speakOut(QStringLiteral("hi"), false);
        QCOMPARE(rig.state.stopRequested, false);
        QCOMPARE(rig.state.secondsCounter, 0);
        // The busy pointer is set and taken back even when nobody waits for the speech.
        QCOMPARE(rig.view.pointerChanges, QList<bool>({true, false}));
    }

    void waitEndsWhenSpeechEnds()
    {
        Rig rig;
        // The read that finds the speech over is not followed by another wait, so three reads make
        // two waits.
        rig.speech.readsUntilDone = 3;
        rig.speaker.speakOut(QStringLiteral("hello"), true);
        QCOMPARE(rig.pump.waits, 2);
        QCOMPARE(rig.view.busy, false);
    }

    // Long speech: the caller gets control back once the counter reaches
    // five, while the engine keeps talking.
    void waitIsBoundedByTheCounter()
    {
        Rig rig;
        // Each wait stands for one second. The counter goes 1, 2, 3, 4, 5, and the fifth tick ends
        // the waiting.
        rig.pump.onCall = [&](int) { rig.speaker.timer1Tick(); };
        rig.speaker.speakOut(QStringLiteral("a very long text"), true);
        QCOMPARE(rig.state.secondsCounter, 5);
        QCOMPARE(rig.pump.waits, 5);
        // Giving up the wait must not cut off the speech, so the engine is still speaking and was
        // never told to stop.
        QCOMPARE(rig.speech.speakingState(), int(SpeechControl::Speaking));
        QVERIFY(!rig.speech.calls.contains("stopSpeaking"));
    }

    void stopDuringWaitEndsItAndNextSpeaksNormally()
    {
        Rig rig;
        // The hook gets the number of the wait. In the second one it does both parts of a stop:
        // the flag ends the waiting, and the engine falls silent.
        rig.pump.onCall = [&](int call) {
            if (call == 2) {
                rig.state.stopRequested = true;
                rig.speech.stopSpeaking();
            }
        };
        rig.speaker.speakOut(QStringLiteral("first"), true);
        QCOMPARE(rig.pump.waits, 2);
        // The flag outlives the stopped call. It is the next speakOut that clears it, as checked
        // further down.
        QVERIFY(rig.state.stopRequested);
        rig.pump.onCall = nullptr;
        rig.speech.readsUntilDone = 2;
        rig.speaker.speakOut(QStringLiteral("second"), true);
        QVERIFY(!rig.state.stopRequested);
        QCOMPARE(rig.speech.spoken, QStringList({"first", "second"}));
    }

    void closingDuringWaitReturnsAtOnce()
    {
        Rig rig;
        // No tick and no end of speech is arranged here, so the closing flag alone has to end the
        // wait.
        rig.pump.onCall = [&](int) { rig.state.mainClosing = true; };
        rig.speaker.speakOut(QStringLiteral("hello"), true);
        QCOMPARE(rig.pump.waits, 1);
        // The routine returns without touching the pointer again.
        QCOMPARE(rig.view.pointerChanges, QList<bool>({true}));
    }

    void innerSpeakFromWaitResetsCounter()
    {
        Rig rig;
        // The counter is shared through RunState, so an inner call lengthens the wait of the outer
        // one. Waits 1 to 3 count up to 3, the inner speakOut sets the counter to 0, and waits 4
        // to 8 bring it to five.
        rig.pump.onCall = [&](int call) {
            rig.speaker.timer1Tick();
            if (call == 3)
                rig.speaker.speakOut(QStringLiteral("testing testing one two three"), false);
        };
        rig.speaker.speakOut(QStringLiteral("outer"), true);
        // Three ticks, reset by the inner call, then five more.
        QCOMPARE(rig.pump.waits, 3 + 5);
    }

    void failureReportsOncePerRun_data()
    {
        QTest::addColumn<bool>("whilePlaying");
        QTest::newRow("speak refused") << false;
        QTest::newRow("device failed while playing") << true;
    }
    void failureReportsOncePerRun()
    {
        QFETCH(bool, whilePlaying);
        Rig rig;
        // The engine either refuses the text in the call itself or takes it and fails during the
        // wait. Both ways must lead to the same messages.
        rig.speech.failSpeak = !whilePlaying;
        rig.speech.failWhilePlaying = whilePlaying;
        rig.speaker.speakOut(QStringLiteral("one"), true);
        // The second text fails too, but audioErrorShown is set by then, so the list still holds
        // just the first pair.
        rig.speaker.speakOut(QStringLiteral("two"), true);
        QCOMPARE(rig.prompts.texts(), QStringList({kAudio1, kAudio2}));
        QCOMPARE(rig.prompts.messages[0].icon, UserPrompts::Icon::Critical);
        QCOMPARE(rig.prompts.messages[1].icon, UserPrompts::Icon::Critical);
        QVERIFY(rig.state.audioErrorShown);
        QCOMPARE(rig.view.busy, false);
    }

    // Speech nobody waits for fails later, when the engine finds the device
    // gone: the same two messages, once per run.
    void failureOfSpeechNotWaitedForIsReported()
    {
        Rig rig;
        rig.speaker.speakOut(QStringLiteral("testing testing one two three"), false);
        QVERIFY(rig.prompts.messages.isEmpty());
        // No wait is running to notice the failure, so the engine's signal has to make the routine
        // look.
        rig.speech.failWhilePlaying = true;
        Q_EMIT rig.speech.stateChanged();
        QCOMPARE(rig.prompts.texts(), QStringList({kAudio1, kAudio2}));
        rig.speaker.speakOut(QStringLiteral("again"), false);
        Q_EMIT rig.speech.stateChanged();
        QCOMPARE(rig.prompts.messages.size(), 2);
    }

    void stateChangesOfHealthySpeechReportNothing()
    {
        Rig rig;
        rig.speaker.speakOut(QStringLiteral("one"), false);
        // The signal comes once during the speech and once after its end. It also announces
        // ordinary changes, so it must not be taken for a failure by itself.
        Q_EMIT rig.speech.stateChanged();
        rig.speech.finish();
        Q_EMIT rig.speech.stateChanged();
        QVERIFY(rig.prompts.messages.isEmpty());
        QVERIFY(!rig.state.audioErrorShown);
    }

    void textWindowOpensWhenWanted()
    {
        Rig rig;
        rig.view.wanted = true;
        rig.speaker.speakOut(QStringLiteral("one"), false);
        QCOMPARE(rig.view.opened, 1);
        QCOMPARE(rig.view.shown, QStringList{"one"});
        rig.state.textWindowOpen = false; // the user closed it
        // The window is still wanted, but an empty text must not bring it back. The next real text
        // does, which makes the count 2.
        rig.speaker.speakOut(QString(), false);
        QCOMPARE(rig.view.opened, 1);
        rig.speaker.speakOut(QStringLiteral("two"), false);
        QCOMPARE(rig.view.opened, 2);
    }

    void timerCountsAndWraps()
    {
        Rig rig;
        rig.speaker.timer1Tick();
        QCOMPARE(rig.state.secondsCounter, 1);
        // The tick after 1000 gives 0, not 1001.
        rig.state.secondsCounter = 1000;
        rig.speaker.timer1Tick();
        QCOMPARE(rig.state.secondsCounter, 0);
        // Adding one to the largest int32_t is undefined behaviour, so the tick must not do that
        // addition in the counter's own type.
        rig.state.secondsCounter = std::numeric_limits<int32_t>::max();
        rig.speaker.timer1Tick(); // an overflow is ignored
        QCOMPARE(rig.state.secondsCounter, 0);
    }

    void oddTextsReachTheEngine_data()
    {
        QTest::addColumn<QString>("text");
        // The length of 3 is needed: without it the conversion would end at the NUL and give just
        // "a".
        QTest::newRow("NUL characters") << QString::fromUtf16(u"a\0b", 3);
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x";
        QTest::newRow("markup") << "<b>&amp;</b>";
        QTest::newRow("one megabyte") << QString(1 << 20, 'w');
    }
    void oddTextsReachTheEngine()
    {
        QFETCH(QString, text);
        Rig rig;
        rig.speaker.speakOut(text, false);
        QCOMPARE(rig.speech.spoken.size(), 1);
        // None of the rows holds whitespace that cleaning would change, so the length has to
        // arrive unaltered.
        QCOMPARE(rig.speech.spoken[0].size(), text.size());
    }
};

// This main makes a QCoreApplication, so the tests run without a display. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSpeakRoutine)
#include "tst_speakroutine.moc"

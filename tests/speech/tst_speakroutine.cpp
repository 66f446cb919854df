#include "base/runstate.h"
#include "speech/speakroutine.h"
#include "speech/speechqueue.h"
#include "support/fakeeventpump.h"
#include "support/fakespeakoutview.h"
#include "support/recordingspeech.h"
#include "support/scriptedprompts.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;
using namespace std::chrono_literals;

namespace {
struct Rig
{
    RunState state;
    RecordingSpeech speech;
    FakeEventPump pump;
    ScriptedPrompts prompts;
    FakeSpeakOutView view{state};
    SpeechQueue queue{state, speech, prompts, view};
    SpeakRoutine speaker{state, queue, pump};

    Rig() { queue.setSpeakingBound(24h); }
};

const QString kAudio1 = QStringLiteral("Unable to access audio device (in use).");
const QString kAudio2 = QStringLiteral("Be sure you have disabled your IM sounds in your program of choice.");
} // namespace

// The wait the window readers speak with: events run until the queue is
// done with the text.
class TestSpeakRoutine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void waitEndsWhenSpeechEnds()
    {
        Rig rig;
        rig.speech.readsUntilDone = 3;
        rig.speaker.speakOut(QStringLiteral("hello"), true);
        QCOMPARE(rig.pump.waits, 2);
        QCOMPARE(rig.view.busy, false);
        QCOMPARE(rig.view.pointerChanges, QList<bool>({true, false}));
        QVERIFY(rig.queue.isIdle());
    }

    void noWaitRunsNoEvents()
    {
        Rig rig;
        rig.speaker.speakOut(QStringLiteral("hello"), false);
        rig.speaker.speakOut(QString(), true);
        QCOMPARE(rig.pump.calls, 0);
        QCOMPARE(rig.speech.spoken, QStringList{"hello"});
        QCOMPARE(rig.state.lastSpokenText, QString());
    }

    // A text queued behind another is waited for to its own end.
    void waitCoversTheTextsBeforeIt()
    {
        Rig rig;
        rig.speaker.speakOut(QStringLiteral("first"), false);
        rig.pump.onCall = [&](int) { rig.speech.finish(); };
        rig.speaker.speakOut(QStringLiteral("second"), true);
        QCOMPARE(rig.speech.spoken, QStringList({"first", "second"}));
        QCOMPARE(rig.pump.waits, 2);
        QVERIFY(rig.queue.isIdle());
    }

    // Long speech: the caller gets control back at the speaking bound,
    // while the engine keeps talking.
    void waitIsBoundedBySpeakingBound()
    {
        RunState state;
        RecordingSpeech speech;
        ScriptedPrompts prompts;
        FakeSpeakOutView view{state};
        SpeechQueue queue{state, speech, prompts, view};
        queue.setSpeakingBound(30ms);
        struct CountingPump : EventPump
        {
            void processEvents() override { QCoreApplication::processEvents(); }
            void waitForEvents() override
            {
                ++waits;
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            int waits = 0;
        } pump;
        SpeakRoutine speaker{state, queue, pump};
        speaker.speakOut(QStringLiteral("a very long text"), true);
        QVERIFY(pump.waits > 0);
        QCOMPARE(speech.speakingState(), int(SpeechControl::Speaking));
        QVERIFY(!speech.calls.contains("stopSpeaking"));
        QCOMPARE(view.busy, false);
    }

    void stopDuringWaitEndsItAndNextSpeaksNormally()
    {
        Rig rig;
        rig.pump.onCall = [&](int call) {
            if (call == 2) {
                rig.state.stopRequested = true;
                rig.speech.stopSpeaking();
            }
        };
        rig.speaker.speakOut(QStringLiteral("first"), true);
        QCOMPARE(rig.pump.waits, 2);
        QVERIFY(rig.state.stopRequested);
        rig.pump.onCall = nullptr;
        rig.speech.readsUntilDone = 2;
        rig.speaker.speakOut(QStringLiteral("second"), true);
        QVERIFY(!rig.state.stopRequested);
        QCOMPARE(rig.speech.spoken, QStringList({"first", "second"}));
    }

    // Stop on the queue ends the wait just as well.
    void queueStopEndsTheWait()
    {
        Rig rig;
        rig.pump.onCall = [&](int) { rig.queue.stop(); };
        rig.speaker.speakOut(QStringLiteral("first"), true);
        QCOMPARE(rig.pump.waits, 1);
        QCOMPARE(rig.view.busy, false);
        QVERIFY(rig.queue.isIdle());
    }

    void closingDuringWaitReturnsAtOnce()
    {
        Rig rig;
        rig.pump.onCall = [&](int) { rig.state.mainClosing = true; };
        rig.speaker.speakOut(QStringLiteral("hello"), true);
        QCOMPARE(rig.pump.waits, 1);
        // The routine returns without touching the pointer again.
        QCOMPARE(rig.view.pointerChanges, QList<bool>({true}));
    }

    // A text queued from inside the wait (Test, Repeat) waits its turn.
    void textQueuedFromTheWaitFollows()
    {
        Rig rig;
        rig.pump.onCall = [&](int call) {
            if (call == 1)
                rig.speaker.speakOut(QStringLiteral("testing testing one two three"), false);
            if (call == 3)
                rig.speech.finish();
        };
        rig.speaker.speakOut(QStringLiteral("outer"), true);
        QCOMPARE(rig.pump.waits, 3);
        QCOMPARE(rig.speech.spoken, QStringList({"outer", "testing testing one two three"}));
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
        rig.speech.failSpeak = !whilePlaying;
        rig.speech.failWhilePlaying = whilePlaying;
        rig.speaker.speakOut(QStringLiteral("one"), true);
        rig.speaker.speakOut(QStringLiteral("two"), true);
        QCOMPARE(rig.prompts.texts(), QStringList({kAudio1, kAudio2}));
        QVERIFY(rig.state.audioErrorShown);
        QCOMPARE(rig.view.busy, false);
        QCOMPARE(rig.pump.waits, 0);
    }
};

QTEST_GUILESS_MAIN(TestSpeakRoutine)
#include "tst_speakroutine.moc"

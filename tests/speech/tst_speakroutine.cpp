#include "speech/speakroutine.h"
#include "support/fakeeventpump.h"
#include "support/speechqueuerig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;
using namespace std::chrono_literals;

namespace {
struct Rig : SpeechQueueRig
{
    FakeEventPump pump;
    SpeakRoutine speaker{state, queue, pump};
};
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
        SpeechQueueRig rig;
        rig.queue.setSpeakingBound(30ms);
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
        SpeakRoutine speaker{rig.state, rig.queue, pump};
        speaker.speakOut(QStringLiteral("a very long text"), true);
        QVERIFY(pump.waits > 0);
        QCOMPARE(rig.speech.speakingState(), int(SpeechControl::Speaking));
        QVERIFY(!rig.speech.calls.contains("stopSpeaking"));
        QCOMPARE(rig.view.busy, false);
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
        // No tick and no end of speech is arranged here, so the closing flag alone has to end the
        // wait.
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

    // The device gives up on the text: the wait ends at once, reported as
    // the queue reports it (once per run).
    void failureEndsTheWait()
    {
        Rig rig;
        rig.speech.failWhilePlaying = true;
        rig.speaker.speakOut(QStringLiteral("one"), true);
        rig.speaker.speakOut(QStringLiteral("two"), true);
        QCOMPARE(rig.pump.waits, 0);
        QCOMPARE(rig.prompts.messages.size(), 2);
        QVERIFY(rig.state.audioErrorShown);
        QCOMPARE(rig.view.busy, false);
        QCOMPARE(rig.speech.spoken, QStringList({"one", "two"}));
    }
};

// This main makes a QCoreApplication, so the tests run without a display. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSpeakRoutine)
#include "tst_speakroutine.moc"

#include "support/speechqueuerig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;
using namespace std::chrono_literals;

namespace {
struct Rig : SpeechQueueRig
{
    QStringList started;
    QStringList ended;
    QStringList spoken;
    int emptied = 0;
    int failed = 0;
    // What each continuation was told, in order: "text" or "text stopped".
    QStringList told;

    Rig()
    {
        QObject::connect(&queue, &SpeechQueue::utteranceStarted,
                         [this](const Utterance &u) { started << u.text; });
        QObject::connect(&queue, &SpeechQueue::utteranceEnded,
                         [this](const Utterance &u) { ended << u.text; });
        QObject::connect(&queue, &SpeechQueue::utteranceSpoken,
                         [this](const Utterance &u) { spoken << u.text; });
        QObject::connect(&queue, &SpeechQueue::emptied, [this] { ++emptied; });
        QObject::connect(&queue, &SpeechQueue::speechFailed, [this] { ++failed; });
    }

    void say(const QString &text) { queue.enqueue(plainUtterance(text)); }
    void sayAndTell(const QString &text)
    {
        queue.enqueue(plainUtterance(text), [this, text](bool stopped) {
            told << (stopped ? text + QStringLiteral(" stopped") : text);
        });
    }
};

const QString kAudio1 = QStringLiteral("Unable to access audio device (in use).");
const QString kAudio2 = QStringLiteral("Be sure you have disabled your IM sounds in your program of choice.");
} // namespace

class TestSpeechQueue : public QObject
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
        QTest::newRow("save confirmation") << "old"
                                           << "Voice Assigned to Bob"
                                           << "old";
        QTest::newRow("confirmation in other case") << "old"
                                                    << "vOiCe aSSigned TO bob"
                                                    << "old";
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
        rig.say(text);
        QCOMPARE(rig.state.lastSpokenText, remembered);
    }

    void repeatAfterConfirmationSaysTheEarlierText()
    {
        Rig rig;
        rig.speech.readsUntilDone = 1;
        rig.say(QStringLiteral("first message"));
        rig.say(QStringLiteral("Voice Assigned to Ann"));
        rig.queue.repeat();
        QCOMPARE(rig.speech.spoken, QStringList({"first message", "Voice Assigned to Ann", "first message"}));
    }

    void emptyTextDoesNothing()
    {
        Rig rig;
        rig.view.wanted = true;
        rig.sayAndTell(QString());
        QVERIFY(rig.speech.calls.isEmpty());
        QVERIFY(rig.view.pointerChanges.isEmpty());
        QCOMPARE(rig.view.opened, 0);
        // Its continuation is told from the event loop, never from inside.
        QVERIFY(rig.told.isEmpty());
        QTRY_COMPARE(rig.told, QStringList{QString()});
        rig.queue.repeat(); // nothing remembered: Repeat says nothing
        QVERIFY(rig.speech.spoken.isEmpty());
        QVERIFY(rig.queue.isIdle());
    }

    void cleansWhitespace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("line breaks and a run of spaces") << "one\r\n\r\ntwo three   four"
                                                         << "one two three four";
        QTest::newRow("vertical tab") << "a\vb"
                                      << "a b";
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
        rig.state.textWindowOpen = true;
        rig.say(text);
        QCOMPARE(rig.speech.spoken, QStringList{spoken});
        QCOMPARE(rig.view.shown, QStringList{spoken});
    }

    void pendingStopLeavesRunsOfSpaces()
    {
        RunState state;
        state.stopRequested = true;
        QCOMPARE(SpeechQueue::cleanWhitespace(QStringLiteral("a  b\nc"), state), QStringLiteral("a  b c"));
    }

    void stopFlagResetBeforeSpeaking()
    {
        Rig rig;
        rig.state.stopRequested = true;
        rig.say(QStringLiteral("hi"));
        QCOMPARE(rig.state.stopRequested, false);
        // Speech nobody waits for leaves the pointer as it was.
        QCOMPARE(rig.view.pointerChanges, QList<bool>({true, false}));
    }

    // The pointer is busy while an utterance someone waits for is spoken.
    void pointerBusyWhileAwaitedSpeechPlays()
    {
        Rig rig;
        rig.sayAndTell(QStringLiteral("hello"));
        QCOMPARE(rig.view.pointerChanges, QList<bool>({true}));
        rig.engineDone();
        QCOMPARE(rig.view.pointerChanges, QList<bool>({true, false}));
        QCOMPARE(rig.told, QStringList{"hello"});
    }

    void oneAtATimeInOrder()
    {
        Rig rig;
        rig.sayAndTell(QStringLiteral("one"));
        rig.say(QStringLiteral("two"));
        rig.sayAndTell(QStringLiteral("three"));
        QCOMPARE(rig.speech.spoken, QStringList{"one"});
        QCOMPARE(rig.queue.waitingCount(), 2);
        QVERIFY(rig.queue.isSpeaking());
        // An engine still speaking holds the next back.
        Q_EMIT rig.speech.stateChanged();
        QCOMPARE(rig.speech.spoken, QStringList{"one"});
        rig.engineDone();
        QCOMPARE(rig.speech.spoken, QStringList({"one", "two"}));
        QCOMPARE(rig.told, QStringList{"one"});
        rig.engineDone();
        rig.engineDone();
        QCOMPARE(rig.speech.spoken, QStringList({"one", "two", "three"}));
        QCOMPARE(rig.started, QStringList({"one", "two", "three"}));
        QCOMPARE(rig.ended, QStringList({"one", "two", "three"}));
        QCOMPARE(rig.told, QStringList({"one", "three"}));
        QCOMPARE(rig.emptied, 1);
        QVERIFY(rig.queue.isIdle());
        QVERIFY(!rig.speech.calls.contains("stopSpeaking"));
    }

    // An engine that says nothing when it is done is looked at now and then.
    void silentEngineIsPolled()
    {
        Rig rig;
        rig.say(QStringLiteral("one"));
        rig.say(QStringLiteral("two"));
        rig.speech.finish();
        QTRY_COMPARE(rig.speech.spoken, QStringList({"one", "two"}));
    }

    // Long speech: the next is handed over at the bound while the engine
    // keeps talking.
    void nextStartsAtTheSpeakingBound()
    {
        Rig rig;
        rig.queue.setSpeakingBound(20ms);
        rig.sayAndTell(QStringLiteral("a very long text"));
        rig.say(QStringLiteral("next"));
        QCOMPARE(rig.speech.spoken, QStringList{"a very long text"});
        QTRY_COMPARE(rig.speech.spoken, QStringList({"a very long text", "next"}));
        QCOMPARE(rig.told, QStringList{"a very long text"});
        QCOMPARE(rig.speech.speakingState(), int(SpeechControl::Speaking));
        QVERIFY(!rig.speech.calls.contains("stopSpeaking"));
    }

    void stopDropsWhatWaitsAndSilences()
    {
        Rig rig;
        rig.sayAndTell(QStringLiteral("one"));
        rig.sayAndTell(QStringLiteral("two"));
        rig.say(QStringLiteral("three"));
        rig.queue.stop();
        QVERIFY(rig.speech.calls.contains("stopSpeaking"));
        QCOMPARE(rig.told, QStringList({"one stopped", "two stopped"}));
        QCOMPARE(rig.speech.spoken, QStringList{"one"});
        QVERIFY(rig.queue.isIdle());
        QCOMPARE(rig.emptied, 1);
        QCOMPARE(rig.view.busy, false);
        // What comes after the stop is spoken at once.
        rig.say(QStringLiteral("four"));
        QCOMPARE(rig.speech.spoken, QStringList({"one", "four"}));
    }

    // A close stops the queue: what waited is told it was stopped, and the
    // busy pointer is left to the closing window.
    void closeLeavesThePointer()
    {
        Rig rig;
        rig.sayAndTell(QStringLiteral("hello"));
        rig.sayAndTell(QStringLiteral("after"));
        rig.state.mainClosing = true;
        rig.queue.stop();
        QCOMPARE(rig.told, QStringList({"hello stopped", "after stopped"}));
        QCOMPARE(rig.view.pointerChanges, QList<bool>({true}));
        QCOMPARE(rig.speech.spoken, QStringList{"hello"});
        QVERIFY(rig.queue.isIdle());
    }

    // A continuation told of the stop may queue again: that is spoken.
    void queuingFromAStoppedContinuation()
    {
        Rig rig;
        rig.queue.enqueue(plainUtterance(QStringLiteral("one")),
                          [&rig](bool) { rig.say(QStringLiteral("Stopped.")); });
        rig.say(QStringLiteral("two"));
        rig.queue.stop();
        QCOMPARE(rig.speech.spoken, QStringList({"one", "Stopped."}));
        QCOMPARE(rig.queue.waitingCount(), 0);
    }

    void skipEndsOnlyTheOneSpeaking()
    {
        Rig rig;
        rig.sayAndTell(QStringLiteral("one"));
        rig.sayAndTell(QStringLiteral("two"));
        rig.queue.skip();
        QVERIFY(rig.speech.calls.contains("stopSpeaking"));
        QCOMPARE(rig.told, QStringList{"one"});
        QCOMPARE(rig.speech.spoken, QStringList({"one", "two"}));
        rig.engineDone();
        QCOMPARE(rig.told, QStringList({"one", "two"}));
        rig.queue.skip(); // nothing speaking: the engine is left alone
        QCOMPARE(rig.speech.calls.count("stopSpeaking"), 1);
    }

    void pauseHoldsAndResumeSaysItAgain()
    {
        Rig rig;
        rig.sayAndTell(QStringLiteral("one"));
        rig.say(QStringLiteral("two"));
        rig.queue.pause();
        QVERIFY(rig.queue.isPaused());
        QVERIFY(rig.speech.calls.contains("stopSpeaking"));
        QVERIFY(!rig.queue.isSpeaking());
        rig.say(QStringLiteral("three"));
        Q_EMIT rig.speech.stateChanged();
        QCOMPARE(rig.speech.spoken, QStringList{"one"});
        QCOMPARE(rig.queue.waitingCount(), 3);
        QVERIFY(rig.told.isEmpty());
        rig.queue.resume();
        QCOMPARE(rig.speech.spoken, QStringList({"one", "one"}));
        rig.engineDone();
        rig.engineDone();
        rig.engineDone();
        QCOMPARE(rig.speech.spoken, QStringList({"one", "one", "two", "three"}));
        QCOMPARE(rig.told, QStringList{"one"});
    }

    void voiceOfTheUtterancePutOnTheEngine()
    {
        Rig rig;
        rig.speech.readsUntilDone = 1;
        Utterance bob = plainUtterance(QStringLiteral("from Bob"));
        bob.voice = 3;
        bob.speed = 150;
        bob.pitch = 70;
        rig.queue.enqueue(bob);
        rig.speech.calls.clear();
        // Voice 0 and negative sliders leave the engine as it is set.
        rig.say(QStringLiteral("as set"));
        rig.queue.enqueue(bob); // already set: nothing to change
        QCOMPARE(rig.speech.spokenAs, QStringList({"150/70/German", "150/70/German", "150/70/German"}));
        QCOMPARE(rig.speech.calls, QStringList({"speakText", "speakText"}));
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
        rig.sayAndTell(QStringLiteral("one"));
        Q_EMIT rig.speech.stateChanged();
        rig.sayAndTell(QStringLiteral("two"));
        Q_EMIT rig.speech.stateChanged();
        QCOMPARE(rig.prompts.texts(), QStringList({kAudio1, kAudio2}));
        QCOMPARE(rig.prompts.messages[0].icon, UserPrompts::Icon::Critical);
        QCOMPARE(rig.prompts.messages[1].icon, UserPrompts::Icon::Critical);
        QVERIFY(rig.state.audioErrorShown);
        QCOMPARE(rig.view.busy, false);
        QCOMPARE(rig.failed, 2);
        // Each was tried and its continuation told; nothing is left.
        QCOMPARE(rig.speech.calls.count("speakText"), 2);
        QCOMPARE(rig.told, QStringList({"one", "two"}));
        QVERIFY(rig.queue.isIdle());
    }

    // Told as spoken: what was said to its end or skipped, not what Stop
    // silenced or dropped, nor what the engine refused or gave up on.
    void spokenIsToldOnlyOfWhatWasSaid()
    {
        Rig rig;
        rig.say(QStringLiteral("to its end"));
        rig.say(QStringLiteral("skipped"));
        rig.say(QStringLiteral("stopped"));
        rig.say(QStringLiteral("dropped"));
        rig.speech.finish();
        rig.queue.checkEngine();
        rig.queue.skip();
        rig.queue.stop();
        rig.speech.failSpeak = true;
        rig.say(QStringLiteral("refused"));
        rig.speech.failSpeak = false;
        rig.speech.failWhilePlaying = true;
        rig.say(QStringLiteral("given up"));
        rig.queue.checkEngine();
        QCOMPARE(rig.ended,
                 QStringList({"to its end", "skipped", "stopped", "dropped", "refused", "given up"}));
        QCOMPARE(rig.spoken, QStringList({"to its end", "skipped"}));
    }

    // Speech nobody waits for fails later, when the engine finds the device
    // gone: the same two messages, once per run.
    void failureOfSpeechNotWaitedForIsReported()
    {
        Rig rig;
        rig.say(QStringLiteral("testing testing one two three"));
        QVERIFY(rig.prompts.messages.isEmpty());
        rig.speech.failWhilePlaying = true;
        Q_EMIT rig.speech.stateChanged();
        QCOMPARE(rig.prompts.texts(), QStringList({kAudio1, kAudio2}));
        rig.say(QStringLiteral("again"));
        Q_EMIT rig.speech.stateChanged();
        QCOMPARE(rig.prompts.messages.size(), 2);
        QCOMPARE(rig.speech.spoken, QStringList({"testing testing one two three", "again"}));
    }

    // The report's message box lets events run: a look at the engine from
    // inside it does not end the utterance before the report is done.
    void failureIsReportedBeforeTheContinuationIsTold()
    {
        Rig rig;
        QStringList order;
        rig.prompts.onMessage = [&rig, &order](const QString &text) {
            order << text;
            rig.queue.checkEngine();
        };
        rig.queue.enqueue(plainUtterance(QStringLiteral("hello")),
                          [&order](bool stopped) { order << (stopped ? "stopped" : "told"); });
        rig.speech.failWhilePlaying = true;
        rig.queue.checkEngine();
        QCOMPARE(order, QStringList({kAudio1, kAudio2, "told"}));
        QCOMPARE(rig.failed, 1);
        QVERIFY(rig.queue.isIdle());
    }

    // A Stop from inside the report ends the utterance there.
    void stopDuringTheFailureReport()
    {
        Rig rig;
        rig.prompts.onMessage = [&rig](const QString &) { rig.queue.stop(); };
        rig.sayAndTell(QStringLiteral("hello"));
        rig.sayAndTell(QStringLiteral("next"));
        rig.speech.failWhilePlaying = true;
        rig.queue.checkEngine();
        QCOMPARE(rig.told, QStringList({"hello stopped", "next stopped"}));
        QCOMPARE(rig.failed, 0);
        QVERIFY(rig.queue.isIdle());
        QCOMPARE(rig.speech.spoken, QStringList{"hello"});
    }

    void failureWhileClosingIsNotReported()
    {
        Rig rig;
        rig.say(QStringLiteral("one"));
        rig.state.mainClosing = true;
        rig.speech.failWhilePlaying = true;
        Q_EMIT rig.speech.stateChanged();
        QVERIFY(rig.prompts.messages.isEmpty());
        QVERIFY(!rig.queue.isSpeaking());
    }

    void stateChangesOfHealthySpeechReportNothing()
    {
        Rig rig;
        rig.say(QStringLiteral("one"));
        Q_EMIT rig.speech.stateChanged();
        rig.engineDone();
        QVERIFY(rig.prompts.messages.isEmpty());
        QVERIFY(!rig.state.audioErrorShown);
        QCOMPARE(rig.failed, 0);
    }

    void textWindowOpensWhenWanted()
    {
        Rig rig;
        rig.speech.readsUntilDone = 1;
        rig.view.wanted = true;
        rig.say(QStringLiteral("one"));
        QCOMPARE(rig.view.opened, 1);
        QCOMPARE(rig.view.shown, QStringList{"one"});
        rig.state.textWindowOpen = false; // the user closed it
        rig.say(QString());
        QCOMPARE(rig.view.opened, 1);
        rig.say(QStringLiteral("two"));
        QCOMPARE(rig.view.opened, 2);
    }

    // The text window shows a text when it is spoken, not when it is queued.
    void textWindowShowsTheTextBeingSpoken()
    {
        Rig rig;
        rig.state.textWindowOpen = true;
        rig.say(QStringLiteral("one"));
        rig.say(QStringLiteral("two"));
        QCOMPARE(rig.view.shown, QStringList{"one"});
        rig.engineDone();
        QCOMPARE(rig.view.shown, QStringList({"one", "two"}));
    }

    void oddTextsReachTheEngine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("NUL characters") << QString::fromUtf16(u"a\0b", 3);
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x";
        QTest::newRow("markup") << "<b>&amp;</b>";
        QTest::newRow("one megabyte") << QString(1 << 20, 'w');
    }
    void oddTextsReachTheEngine()
    {
        QFETCH(QString, text);
        Rig rig;
        rig.say(text);
        QCOMPARE(rig.speech.spoken.size(), 1);
        QCOMPARE(rig.speech.spoken[0].size(), text.size());
    }
};

QTEST_GUILESS_MAIN(TestSpeechQueue)
#include "tst_speechqueue.moc"

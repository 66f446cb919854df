// What the session's other programs ask of the running copy, on stand-ins
// (no bus): a text handed in is said in the program's own voice through the
// reading rules, cut at its limit with a note, refused when empty and
// repaired when it holds what is no text; a flood of texts returns at once
// and nothing of it is lost; Stop, Skip, Pause, Resume and Repeat act on the
// speech queue and tell their changes.
#include "base/transcript.h"
#include "shell/commandline.h"
#include "shell/remotecontrol.h"
#include "support/programrig.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

using Outcome = RemoteCommands::SpeakOutcome;

namespace {

// The transcript pointed at a file of the test's own while it lives.
class TranscriptFile
{
public:
    TranscriptFile() { Transcript::instance().open(m_dir.filePath(QStringLiteral("log"))); }
    ~TranscriptFile() { Transcript::instance().open(QString()); }
    QStringList notes() const
    {
        QFile file(m_dir.filePath(QStringLiteral("log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')).filter(QStringLiteral("NOTE: "));
    }

private:
    QTemporaryDir m_dir;
};

// The texts the engine was given and those still waiting in the queue, in
// order: what a run of texts became, however far speaking has got.
QStringList handedOnOrWaiting(ProgramRig &rig)
{
    QStringList all = rig.speech.spoken;
    const qsizetype waiting = rig.program->speechQueue().waitingCount();
    for (qsizetype i = 0; i < waiting; ++i)
        all << QStringLiteral("(waiting)");
    return all;
}

QString words(qsizetype characters)
{
    QString text;
    while (text.size() < characters)
        text += QStringLiteral("one two three ");
    text.truncate(characters);
    return text;
}

} // namespace

class TestRemoteControl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Said through the speakable-text chain, in the voice the engine is set
    // to (no sender's voice is put on it), and only from the event loop.
    void textIsSaidInTheProgramsOwnVoice()
    {
        ProgramRig rig;
        rig.start();
        rig.speech.current = 2;
        rig.speech.calls.clear();
        RemoteControl remote(*rig.program);
        QCOMPARE(remote.speak(QStringLiteral("  hello   from\na script ")), Outcome::Queued);
        QVERIFY(rig.speech.spoken.isEmpty());
        QCOMPARE(remote.waitingCount(), 1);
        QTRY_COMPARE(rig.speech.spoken.size(), 1);
        QCOMPARE(rig.speech.spoken.constFirst().toLower(), QStringLiteral("hello from a script"));
        QCOMPARE(rig.speech.spokenVoices.constFirst(), 2);
        QVERIFY(rig.speech.calls.filter(QStringLiteral("setCurrentVoice")).isEmpty());
        QCOMPARE(remote.waitingCount(), 0);
        // Heard like a message: the history keeps it, under the program's name.
        const monitor::MessageHistory &history = rig.program->messages().history();
        QCOMPARE(history.size(), 1);
        const monitor::HeardMessage *heard = &history.at(0);
        QCOMPARE(heard->text.toLower(), QStringLiteral("hello   from\na script"));
        QCOMPARE(heard->source, QString::fromUtf16(RemoteControl::SourceName));
        QVERIFY(heard->sender.isEmpty());
    }

    void textsAreTakenAsTheyCome_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("said");     // start of what the engine is given; empty: nothing
        QTest::addColumn<qsizetype>("length"); // its length; -1: not checked
        QTest::addColumn<QString>("note");     // a note that begins so; empty: none

        const QString cutNote = QStringLiteral("NOTE: A text of 100005 characters was handed in to be said; "
                                               "only its first 100000 are said.");
        const QString repairNote = QStringLiteral(
            "NOTE: A text handed in to be said held characters that are no text; they were left out.");
        QTest::newRow("empty") << QString() << int(Outcome::Empty) << QString() << qsizetype(-1) << QString();
        QTest::newRow("blanks only") << QStringLiteral(" \n\t  ") << int(Outcome::Empty) << QString()
                                     << qsizetype(-1) << QString();
        QTest::newRow("at the limit")
            << words(RemoteControl::TextLimit) << int(Outcome::Queued) << QStringLiteral("one two three one")
            << qsizetype(RemoteControl::TextLimit) << QString();
        QTest::newRow("over the limit")
            << words(RemoteControl::TextLimit + 5) << int(Outcome::Cut) << QStringLiteral("one two three one")
            << qsizetype(RemoteControl::TextLimit) << cutNote;
        QTest::newRow("bytes that were not UTF-8")
            << QString::fromUtf8("caf\xff\xfe and tea") << int(Outcome::Repaired)
            << QStringLiteral("caf and tea") << qsizetype(11) << repairNote;
        QTest::newRow("half a surrogate pair")
            << (QStringLiteral("left ") + QChar(0xD83D) + QStringLiteral(" right")) << int(Outcome::Repaired)
            << QStringLiteral("left right") << qsizetype(10) << repairNote;
        QTest::newRow("nothing but what is no text")
            << QString::fromUtf8("\xff\xfe\xfd") << int(Outcome::Empty) << QString() << qsizetype(-1)
            << repairNote;
    }
    void textsAreTakenAsTheyCome()
    {
        QFETCH(QString, text);
        QFETCH(int, outcome);
        QFETCH(QString, said);
        QFETCH(qsizetype, length);
        QFETCH(QString, note);
        TranscriptFile transcript;
        ProgramRig rig;
        rig.start();
        RemoteControl remote(*rig.program);
        QCOMPARE(int(remote.speak(text)), outcome);
        if (said.isEmpty()) {
            QCOMPARE(remote.waitingCount(), 0);
            // Nothing follows from the loop either.
            QSignalSpy started(&rig.program->speechQueue(), &SpeechQueue::utteranceStarted);
            QVERIFY(!started.wait(200));
            QVERIFY(rig.speech.spoken.isEmpty());
        } else {
            QTRY_COMPARE(rig.speech.spoken.size(), 1);
            const QString &spoken = rig.speech.spoken.constFirst();
            // The shaping may change the letter case.
            QVERIFY2(spoken.startsWith(said, Qt::CaseInsensitive), qPrintable(spoken.left(80)));
            if (length >= 0)
                QVERIFY2(spoken.size() <= length && spoken.size() >= length - 3,
                         qPrintable(QString::number(spoken.size())));
        }
        const QStringList notes = transcript.notes();
        if (note.isEmpty()) {
            QVERIFY2(notes.isEmpty(), qPrintable(notes.join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(notes.size(), 1);
            QCOMPARE(notes.constFirst(), note);
        }
    }

    // A thousand texts in one go: each call returns having spoken nothing,
    // and then all of them are handed on, in order, none lost.
    void floodReturnsAtOnceAndLosesNothing()
    {
        ProgramRig rig;
        rig.start();
        RemoteControl remote(*rig.program);
        constexpr int Count = 1000;
        for (int i = 0; i < Count; ++i)
            QCOMPARE(remote.speak(QStringLiteral("number %1").arg(i)), Outcome::Queued);
        QVERIFY(rig.speech.spoken.isEmpty());
        QCOMPARE(remote.waitingCount(), Count);
        QTRY_COMPARE(remote.waitingCount(), 0);
        QTRY_COMPARE(handedOnOrWaiting(rig).size(), Count);
        QCOMPARE(rig.speech.spoken.constFirst().toLower(), QStringLiteral("number 0"));
        if (rig.speech.spoken.size() == Count)
            QCOMPARE(rig.speech.spoken.constLast().toLower(), QStringLiteral("number 999"));
    }

    // With a backlog rule the flood is cut down as a busy conversation is:
    // how many came, then the newest.
    void floodIsCutByTheBacklogRule()
    {
        ProgramRig rig;
        rig.start();
        rig.program->options().readingRules.backlog = 5;
        RemoteControl remote(*rig.program);
        for (int i = 0; i < 1000; ++i)
            remote.speak(QStringLiteral("number %1").arg(i));
        QTRY_COMPARE(remote.waitingCount(), 0);
        QTRY_COMPARE(handedOnOrWaiting(rig).size(), 1 + monitor::MessagePipeline::BacklogSpoken);
        QVERIFY2(rig.speech.spoken.constFirst().startsWith(QStringLiteral("1000 new messages")),
                 qPrintable(rig.speech.spoken.constFirst()));
    }

    // Stop drops the texts not handed on yet as well.
    void stopDropsTextsNotHandedOnYet()
    {
        ProgramRig rig;
        rig.start();
        RemoteControl remote(*rig.program);
        remote.speak(QStringLiteral("never heard"));
        remote.stop();
        QCOMPARE(remote.waitingCount(), 0);
        QSignalSpy started(&rig.program->speechQueue(), &SpeechQueue::utteranceStarted);
        QVERIFY(!started.wait(200));
        QVERIFY(rig.speech.spoken.isEmpty());
    }

    // The queue's commands, on speech that plays until the engine is done.
    void commandsActOnTheSpeechQueue()
    {
        ProgramRig rig;
        rig.start();
        rig.speech.readsUntilDone = 0;
        RemoteControl remote(*rig.program);
        QSignalSpy speaking(&remote, &RemoteCommands::speakingChanged);
        QSignalSpy paused(&remote, &RemoteCommands::pausedChanged);
        QSignalSpy said(&remote, &RemoteCommands::messageSpoken);
        SpeechQueue &queue = rig.program->speechQueue();
        Utterance first = plainUtterance(QStringLiteral("first"));
        first.source = QStringLiteral("Pidgin");
        first.sender = QStringLiteral("bob");
        queue.enqueue(first);
        queue.enqueue(plainUtterance(QStringLiteral("second")));
        QVERIFY(remote.speaking());
        QCOMPARE(speaking.size(), 1);

        remote.pause();
        QVERIFY(remote.paused());
        QVERIFY(!remote.speaking());
        QCOMPARE(paused.size(), 1);
        QCOMPARE(speaking.last().constFirst().toBool(), false);
        remote.resume();
        QVERIFY(!remote.paused());
        QCOMPARE(paused.last().constFirst().toBool(), false);
        // Said again from its start.
        QCOMPARE(rig.speech.spoken, (QStringList{"first", "first"}));

        rig.speech.finish();
        queue.checkEngine();
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.constFirst(), (QVariantList{"Pidgin", "bob", "first"}));
        QCOMPARE(rig.speech.spoken.constLast(), QStringLiteral("second"));

        remote.skip();
        QCOMPARE(said.size(), 2);
        QVERIFY(!remote.speaking());

        remote.repeatLast();
        QCOMPARE(rig.speech.spoken.constLast(), QStringLiteral("second"));
        QVERIFY(remote.speaking());
        queue.enqueue(plainUtterance(QStringLiteral("third")));
        remote.stop();
        QVERIFY(!remote.speaking());
        QCOMPARE(queue.waitingCount(), 0);
        // Stopped: not said to its end.
        QCOMPARE(said.size(), 2);
        QVERIFY(rig.speech.calls.contains(QStringLiteral("stopSpeaking")));
        QVERIFY(!rig.speech.spoken.contains(QStringLiteral("third")));
    }

    void commandLineIsRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fromInput");
        using A = CommandLine::Action;
        using R = RemoteRequest;
        QTest::newRow("none") << QStringList() << int(A::Start) << int(R::Stop) << QString() << false;
        QTest::newRow("toolkit's own")
            << QStringList{"-platform", "xcb"} << int(A::Start) << int(R::Stop) << QString() << false;
        QTest::newRow("help") << QStringList{"--help"} << int(A::Help) << int(R::Stop) << QString() << false;
        QTest::newRow("stop") << QStringList{"--stop"} << int(A::Remote) << int(R::Stop) << QString()
                              << false;
        QTest::newRow("skip") << QStringList{"--skip"} << int(A::Remote) << int(R::Skip) << QString()
                              << false;
        QTest::newRow("pause") << QStringList{"--pause"} << int(A::Remote) << int(R::Pause) << QString()
                               << false;
        QTest::newRow("resume") << QStringList{"--resume"} << int(A::Remote) << int(R::Resume) << QString()
                                << false;
        QTest::newRow("repeat") << QStringList{"--repeat"} << int(A::Remote) << int(R::Repeat) << QString()
                                << false;
        QTest::newRow("say words") << QStringList{"--say", "hello", "--stop"} << int(A::Remote) << int(R::Say)
                                   << QStringLiteral("hello --stop") << false;
        QTest::newRow("say input") << QStringList{"--say", "-"} << int(A::Remote) << int(R::Say) << QString()
                                   << true;
        QTest::newRow("say a dash among words") << QStringList{"--say", "-", "-"} << int(A::Remote)
                                                << int(R::Say) << QStringLiteral("- -") << false;
        QTest::newRow("say nothing") << QStringList{"--say"} << int(A::Wrong) << int(R::Say) << QString()
                                     << false;
    }
    void commandLineIsRead()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(int, request);
        QFETCH(QString, text);
        QFETCH(bool, fromInput);
        const CommandLine line = parseCommandLine(arguments);
        QCOMPARE(int(line.action), action);
        if (line.action == CommandLine::Action::Wrong)
            QVERIFY(line.problem.contains(QStringLiteral("--say")));
        if (line.action != CommandLine::Action::Remote)
            return;
        QCOMPARE(int(line.request), request);
        QCOMPARE(line.text, text);
        QCOMPARE(line.textFromInput, fromInput);
    }

    // --verbose goes with whatever else the start does, but after --say it
    // is one of the words to say.
    void verboseIsRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("verbose");
        using A = CommandLine::Action;
        QTest::newRow("none") << QStringList() << int(A::Start) << false;
        QTest::newRow("alone") << QStringList{"--verbose"} << int(A::Start) << true;
        QTest::newRow("with the toolkit's")
            << QStringList{"-platform", "xcb", "--verbose"} << int(A::Start) << true;
        QTest::newRow("before a request") << QStringList{"--verbose", "--stop"} << int(A::Remote) << true;
        QTest::newRow("after a request") << QStringList{"--pause", "--verbose"} << int(A::Remote) << true;
        QTest::newRow("before say") << QStringList{"--verbose", "--say", "hi"} << int(A::Remote) << true;
        QTest::newRow("a word to say") << QStringList{"--say", "--verbose"} << int(A::Remote) << false;
        QTest::newRow("say nothing") << QStringList{"--verbose", "--say"} << int(A::Wrong) << true;
        QTest::newRow("misspelt") << QStringList{"--verbos"} << int(A::Start) << false;
    }
    void verboseIsRead()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(bool, verbose);
        const CommandLine line = parseCommandLine(arguments);
        QCOMPARE(int(line.action), action);
        QCOMPARE(line.verbose, verbose);
        if (arguments.endsWith(QStringLiteral("--verbose")) && line.request == RemoteRequest::Say)
            QCOMPARE(line.text, QStringLiteral("--verbose"));
    }

    void helpListsVerbose() { QVERIFY(commandLineHelp().contains(QStringLiteral("  --verbose "))); }
};

QTEST_GUILESS_MAIN(TestRemoteControl)
#include "tst_remotecontrol.moc"

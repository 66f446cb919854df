/*
 * Checks that a document is read aloud field by field and that typed texts are spoken one after
 * another. A Rig joins the document reader to a speech queue over a recording engine, with the
 * file dialog answered from a list. The parts share one RunState, through which a stop request and
 * the open text window become known to the others. Tests either let the event loop carry the
 * reading on or end each text by hand. One test speaks through the real engine into WAV files and
 * compares their sizes.
 */
#include "base/options.h"
#include "base/runstate.h"
#include "extras/documentspeaker.h"
#include "extras/textwindowwriter.h"
#include "extras/typenspeak.h"
#include "platform/audio/wavfilesink.h"
#include "platform/engines/espeakspeech.h"
#include "platform/qteventpump.h"
#include "speech/speechqueue.h"
#include "support/fakespeakoutview.h"
#include "support/recordingspeech.h"
#include "support/scriptedprompts.h"
#include "text/dictionarystore.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vocalia;
using namespace vocalia::extras;

namespace {

// The text window as document reading sees it: the first write creates it
// hidden, as the real one does.
class FakeTextWindow : public TextWindowWriter
{
public:
    explicit FakeTextWindow(RunState &state) : m_state(state) {}
    void writeWords(const QString &text) override
    {
        // The open flag lives in the shared RunState, so the view sees the window as open from the
        // first write on. Later writes find it set, and createdHidden stays at 1.
        if (!m_state.textWindowOpen) {
            m_state.textWindowOpen = true;
            ++createdHidden;
        }
        written << text;
    }
    QStringList written;
    int createdHidden = 0;

private:
    RunState &m_state;
};

// The members take references to earlier ones, so their order matters: state comes first, and
// reader goes before the queue and the text window it uses.
struct Rig
{
    RunState state;
    test::ScriptedPrompts prompts;
    test::RecordingSpeech speech;
    test::FakeSpeakOutView view{state};
    SpeechQueue queue{state, speech, prompts, view};
    FakeTextWindow textWindow{state};
    DocumentSpeaker reader{state, prompts, queue, textWindow};
    QTemporaryDir folder;

    // With 1 the recorded speech ends without a call to finish(), so readToTheEnd() needs nothing
    // but the event loop.
    Rig() { speech.readsUntilDone = 1; }

    // The fields follow one another from the event loop.
    void readToTheEnd()
    {
        QTRY_VERIFY(!reader.isReading());
        QVERIFY(queue.isIdle());
    }

    // Writes to the same document.txt on each call, so a second call replaces the first content.
    // The file is closed on return, before the reader opens it. A failure aborts, as QVERIFY
    // cannot be used in a function that returns a value.
    QString document(const QByteArray &content)
    {
        const QString path = folder.filePath(QStringLiteral("document.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write the document");
        return path;
    }
};

// Leaves out the 44 bytes of a plain WAV header. The size is right only once the sink has been
// closed.
qint64 wavDataBytes(const QString &path)
{
    return QFileInfo(path).size() - 44;
}

} // namespace

class TestSpeakDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fieldsSpokenInTurn_data();
    void fieldsSpokenInTurn();
    void cancelledDialogSpeaksNothing();
    void stopEndsTheReading();
    void textWindowCreatedHiddenStaysHidden();
    void binaryDocumentRefused();
    void missingDocumentEndsSilently();
    void realEngineIntoWavFile();

    void typeNSpeak_data();
    void typeNSpeak();
};

void TestSpeakDocument::fieldsSpokenInTurn_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("spoken");
    QTest::newRow("word, comma, blank, word")
        << QByteArray("hello, world\n") << QStringList{"hello", "world"};
    QTest::newRow("the same line quoted") << QByteArray("\"hello, world\"\n") << QStringList{"hello, world"};
    QTest::newRow("blank lines are not spoken") << QByteArray("one\n\n\ntwo\n") << QStringList{"one", "two"};
    QTest::newRow("8-bit document") << QByteArray("caf\xe9, na\xefve")
                                    << QStringList{QStringLiteral("café"), QStringLiteral("naïve")};
}

void TestSpeakDocument::fieldsSpokenInTurn()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, spoken);
    Rig rig;
    rig.prompts.files = {rig.document(content)};
    // A stop left over from an earlier command must not keep the new reading from speaking.
    rig.state.stopRequested = true;

    rig.reader.speakDocument();
    rig.readToTheEnd();

    QCOMPARE(rig.speech.spoken, spoken);
    QVERIFY(rig.prompts.messages.isEmpty());
}

void TestSpeakDocument::cancelledDialogSpeaksNothing()
{
    // No file is scripted here, which the dialog reports as cancelled.
    Rig rig;
    rig.reader.speakDocument();
    QVERIFY(!rig.reader.isReading());
    QVERIFY(rig.speech.spoken.isEmpty());
    QVERIFY(rig.textWindow.written.isEmpty());
}

void TestSpeakDocument::stopEndsTheReading()
{
    Rig rig;
    rig.speech.readsUntilDone = 0; // speaks until stopped
    rig.prompts.files = {rig.document("first, second, third\nfourth\n")};
    QSignalSpy finished(&rig.reader, &DocumentSpeaker::finished);

    rig.reader.speakDocument();
    QCOMPARE(rig.speech.spoken, QStringList{"first"});
    rig.speech.finish();
    // The engine does not end by itself here: finish() ends the text, and the signal sent by hand
    // makes the queue go on. The next field is spoken before the signal returns, without the event
    // loop.
    Q_EMIT rig.speech.stateChanged();
    QCOMPARE(rig.speech.spoken, (QStringList{"first", "second"}));
    // The user presses Stop while the second field is being spoken.
    rig.state.stopRequested = true;
    // The flag is already set when the queue stops, so whatever runs inside stop() finds it.
    rig.queue.stop();

    // No event loop has run since the stop, so finished must come from within stop(), and just
    // once.
    QCOMPARE(finished.size(), 1);
    QVERIFY(!rig.reader.isReading());
    QVERIFY(rig.queue.isIdle());
    QCOMPARE(rig.speech.spoken, (QStringList{"first", "second"}));
}

void TestSpeakDocument::textWindowCreatedHiddenStaysHidden()
{
    Rig rig;
    rig.view.wanted = true; // "Show Text Window" is marked, the window closed
    rig.prompts.files = {rig.document("one, two, three")};

    rig.reader.speakDocument();
    rig.readToTheEnd();

    // The text window was created by the first write, so the view is not asked to open one
    // although it is wanted. The fields still reach both the window and the view.
    QCOMPARE(rig.textWindow.createdHidden, 1);
    QCOMPARE(rig.view.opened, 0);
    QCOMPARE(rig.textWindow.written, (QStringList{"one", "two", "three"}));
    QCOMPARE(rig.view.shown, (QStringList{"one", "two", "three"}));
}

void TestSpeakDocument::binaryDocumentRefused()
{
    Rig rig;
    // The length is given explicitly, and \x7f stands apart because the E behind it is a hex
    // digit. The text after the zero bytes would give two fields if the document were read.
    QByteArray binary("\x7f"
                      "ELF\x02\x01\x01",
                      7);
    binary.append(QByteArray(64, '\0'));
    binary.append("text, more text");
    rig.prompts.files = {rig.document(binary)};

    rig.reader.speakDocument();

    QVERIFY(rig.speech.spoken.isEmpty());
    QCOMPARE(rig.prompts.messages.size(), 1);
    QVERIFY(rig.prompts.messages[0].text.contains(QStringLiteral("document.txt")));
    QCOMPARE(rig.prompts.messages[0].icon, UserPrompts::Icon::Critical);
}

void TestSpeakDocument::missingDocumentEndsSilently()
{
    Rig rig;
    rig.prompts.files = {rig.folder.filePath(QStringLiteral("gone.txt"))};
    rig.state.stopRequested = true;
    rig.reader.speakDocument();
    QVERIFY(!rig.reader.isReading());
    QVERIFY(rig.speech.spoken.isEmpty());
    QVERIFY(rig.prompts.messages.isEmpty());
    // The reading began: the stop of an earlier command no longer stands.
    QVERIFY(!rig.state.stopRequested);
}

void TestSpeakDocument::realEngineIntoWavFile()
{
    QTemporaryDir folder;
    QStringList written;
    // Returns the bytes of speech and leaves the fields in written, which the next call
    // overwrites; so written is compared right after each call.
    auto speakInto = [&folder, &written](const QByteArray &content, const QString &wavName) {
        RunState state;
        test::ScriptedPrompts prompts;
        const QString wav = folder.filePath(wavName);
        auto sink = std::make_shared<WavFileSink>(wav);
        {
            // The engine and all that uses it live in this inner block, so they are gone before
            // the sink is closed and the file is measured.
            EspeakSpeech speech(sink);
            test::FakeSpeakOutView view(state);
            SpeechQueue queue(state, speech, prompts, view);
            FakeTextWindow textWindow(state);
            DocumentSpeaker reader(state, prompts, queue, textWindow);
            const QString path = folder.filePath(wavName + QStringLiteral(".txt"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                qFatal("cannot write the document");
            // The file object is still in scope, so without this call the content could still sit
            // in its buffer when the reader opens the document.
            file.close();
            reader.speakFile(path);
            // Every field spoken to its end, however long the machine takes.
            const QDeadlineTimer deadline(std::chrono::minutes(2));
            // The reader may be done while the queue still holds a text, and the queue may be
            // empty while the engine still speaks, so all three are waited for.
            while (reader.isReading() || !queue.isIdle() ||
                   speech.speakingState() == SpeechControl::Speaking) {
                if (deadline.hasExpired())
                    qFatal("the document was not spoken in time");
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
            }
            written = textWindow.written;
        }
        sink->close();
        return wavDataBytes(wav);
    };

    const qint64 one = speakInto("hello there", QStringLiteral("one.wav"));
    QCOMPARE(written, QStringList{"hello there"});
    const qint64 two = speakInto("hello there, general", QStringLiteral("two.wav"));
    QCOMPARE(written, (QStringList{"hello there", "general"}));
    QVERIFY2(one > 8000, qPrintable(QString::number(one)));
    // Each field was spoken to its end before the next: the second adds to
    // the first rather than cutting it short.
    QVERIFY2(two > one + 4000, qPrintable(QStringLiteral("%1 vs %2").arg(two).arg(one)));
}

// boxes counts the box that ends the loop too: "brb" is followed by a second, cancelled box and
// gives 2. In the last row the empty third answer ends the loop, so the fourth answer is left
// over. Turning acronyms off leaves translation and shorthand at work.
void TestSpeakDocument::typeNSpeak_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("acronyms");
    QTest::addColumn<QStringList>("spoken");
    QTest::addColumn<int>("boxes");
    QTest::newRow("first box cancelled") << QStringList{} << true << QStringList{} << 1;
    QTest::newRow("acronym spoken expanded")
        << QStringList{"brb"} << true << QStringList{"be right back"} << 2;
    QTest::newRow("acronyms off") << QStringList{"brb"} << false << QStringList{"BRB"} << 2;
    QTest::newRow("translation applied, shorthand expanded, until an empty box")
        << QStringList{"hi", "23/M/CA", "", "never asked"} << false
        << QStringList{"HELLO THERE", "23 YEAR OLD MALE FROM CALIFORNIA"} << 3;
}

void TestSpeakDocument::typeNSpeak()
{
    QFETCH(QStringList, typed);
    QFETCH(bool, acronyms);
    QFETCH(QStringList, spoken);
    QFETCH(int, boxes);
    RunState state;
    test::ScriptedPrompts prompts;
    test::RecordingSpeech speech;
    test::FakeSpeakOutView view(state);
    SpeechQueue queue(state, speech, prompts, view);
    Options options;
    options.acronymsEnabled = acronyms ? 1 : 0;
    const text::DictionaryStore acronymStore({{QStringLiteral("BRB"), QStringLiteral("be right back")}});
    const text::DictionaryStore translations({{QStringLiteral("HI"), QStringLiteral("HELLO THERE")}});
    prompts.inputs = typed;
    TypeNSpeak typeNSpeak(state, options, prompts, queue, {acronymStore, translations});

    typeNSpeak.run();

    QVERIFY(!prompts.prompts.isEmpty());
    QCOMPARE(prompts.prompts.first(), QStringLiteral("Enter text to speak"));
    // Nothing waited for the speech: every box came up while the first
    // text was still being spoken (the engine here speaks until told).
    QCOMPARE(prompts.prompts.size(), boxes);
    // mid(0, 1) gives an empty list for the row where nothing is spoken, so the check fits that
    // row too.
    QCOMPARE(speech.spoken, spoken.mid(0, 1));
    // Each round ends the current text and lets the queue hand over the next, so the last row
    // takes two rounds.
    while (!queue.isIdle()) {
        speech.finish();
        Q_EMIT speech.stateChanged();
    }
    QCOMPARE(speech.spoken, spoken);
}

QTEST_GUILESS_MAIN(TestSpeakDocument)
#include "tst_speakdocument.moc"

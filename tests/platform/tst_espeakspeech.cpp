// The espeak-ng engine speaking: the audio it gives and how speed, pitch
// and voice change it, its state while it speaks, what stop does, several
// fronts on one engine, a failing sound device and texts it must survive.
#include "support/audiomeasure.h"
#include "support/failingsink.h"
#include "support/pacedsink.h"
#include "support/speechwait.h"

#include "platform/engines/espeakspeech.h"
#include "support/memorysink.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

using namespace vocalia;
using namespace std::chrono_literals;

namespace {

// The yardstick for most length and pitch checks. At speed 175 producesAudio holds it to more than
// one second of sound, so a few repeats keep a front busy long enough to be stopped in the middle.
const QString Sentence = QStringLiteral("The quick brown fox jumps over the lazy dog.");

// What one utterance left behind. The state stays -1 when speakText refuses the text, because the
// wait that would fill it in is then skipped.
struct Spoken
{
    std::vector<int16_t> samples;
    int sampleRate = 0;
    int state = -1;
};

// Each call builds a sink and a front of its own, so no setting or sample carries over from one
// call to the next. The samples are read only after waitWhileSpeaking has returned. The answer of
// selectVoice is not looked at, so a caller must pass a number that exists in the voice table.
Spoken speak(const QString &text, int voice = 1, int speed = 175, int pitch = 50)
{
    auto sink = std::make_shared<MemorySink>();
    EspeakSpeech speech(sink);
    speech.selectVoice(voice);
    speech.setSpeechSpeed(speed);
    speech.setSpeechPitch(pitch);
    Spoken spoken;
    if (speech.speakText(text))
        spoken.state = waitWhileSpeaking(speech);
    spoken.samples = sink->samples();
    spoken.sampleRate = sink->sampleRate();
    return spoken;
}

// Searches by exact name. Voice numbers start at 1, which leaves 0 free to mean that no voice has
// the name; callers have to check for it before they speak.
int voiceNamed(const SpeechControl &speech, const QString &name)
{
    for (int v = 1; v <= speech.voiceCount(); ++v) {
        if (speech.voiceNameAt(v) == name)
            return v;
    }
    return 0;
}

// Length of the audio in seconds: 33075 samples at a rate of 22050 give 1.5. A rate of 0 gives 0
// instead of a division by zero.
double seconds(const std::vector<int16_t> &samples, int rate)
{
    return rate > 0 ? static_cast<double>(samples.size()) / rate : 0;
}

} // namespace

// The slots share no front or sink; each one makes what it needs, so they can run alone or in
// another order. A slot whose name ends in _data fills the rows for the slot of the same name.
class TestEspeakSpeech : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void producesAudio();
    void longerTextGivesLongerAudio();
    void speedChangesDuration();
    void pitchChangesSamples();
    void voiceChangesSamples();
    void markupCharactersAreSpoken_data();
    void markupCharactersAreSpoken();
    void stateFollowsSpeech();
    void emptyTextSpeaksNothing();
    void queuedTextsAreAllSpoken();

    void stopSilencesWithin100ms();
    void stopDropsQueuedTexts();
    void twoFrontsKeepTheirOwnVoices();
    void stopOnOneFrontLeavesTheOther();
    void destroyingSpeakingFrontIsSafe();

    void failingDevice_data();
    void failingDevice();

    void badTexts_data();
    void badTexts();
    void hugeTexts_data();
    void hugeTexts();
};

void TestEspeakSpeech::producesAudio()
{
    const Spoken spoken = speak(Sentence);
    QCOMPARE(spoken.state, int(SpeechControl::Idle));
    // Later tests write this rate as a plain number to turn samples into time, so a change here
    // has to be carried over to them.
    QCOMPARE(spoken.sampleRate, 22050);
    QVERIFY2(seconds(spoken.samples, spoken.sampleRate) > 1.0,
             qPrintable(QString::number(spoken.samples.size())));
    // A stream of the right length could still be silent. The loudness check, on a scale that ends
    // at 32767, rules that out.
    QVERIFY(audiomeasure::rms(spoken.samples) > 500);
}

void TestEspeakSpeech::longerTextGivesLongerAudio()
{
    const Spoken once = speak(Sentence);
    const Spoken thrice = speak(Sentence + u' ' + Sentence + u' ' + Sentence);
    // Three sentences have to give more than two and a half times the audio of one. The product
    // comes before the division, so the factor stays 2.5 in whole numbers: 30000 samples for one
    // ask for more than 75000.
    QVERIFY(thrice.samples.size() > once.samples.size() * 5 / 2);
}

void TestEspeakSpeech::speedChangesDuration()
{
    const Spoken slow = speak(Sentence, 1, 80);
    const Spoken fast = speak(Sentence, 1, 450);
    // Without this check a fast run that gave nothing would pass the comparison below, as any
    // audio at all is more than three times zero.
    QVERIFY(!fast.samples.empty());
    // The speeds differ by a factor of 450 / 80, about 5.6. Asking only for 3 leaves room for
    // lengths that do not follow the speed exactly.
    QVERIFY2(slow.samples.size() > fast.samples.size() * 3,
             qPrintable(QStringLiteral("%1 vs %2").arg(slow.samples.size()).arg(fast.samples.size())));
}

void TestEspeakSpeech::pitchChangesSamples()
{
    const Spoken low = speak(Sentence, 1, 175, 0);
    const Spoken high = speak(Sentence, 1, 175, 100);
    const double lowHz = audiomeasure::medianPitchHz(low.samples, low.sampleRate);
    const double highHz = audiomeasure::medianPitchHz(high.samples, high.sampleRate);
    // A pitch of 0 would make the ratio below pass for any positive highHz, so the low voice must
    // have a measured pitch first.
    QVERIFY(lowHz > 0);
    QVERIFY2(highHz > lowHz * 1.4, qPrintable(QStringLiteral("%1 Hz vs %2 Hz").arg(lowHz).arg(highHz)));
}

void TestEspeakSpeech::voiceChangesSamples()
{
    // This front only looks up the two numbers. The speaking is done by the fronts that speak
    // makes, which works because the voice numbers are the same in each of them.
    EspeakSpeech speech(std::make_shared<MemorySink>());
    const int male = voiceNamed(speech, QStringLiteral("English (America) + Male 1"));
    const int female = voiceNamed(speech, QStringLiteral("English (America) + Female 2"));
    QVERIFY(male && female);
    const Spoken low = speak(Sentence, male);
    const Spoken high = speak(Sentence, female);
    const double maleHz = audiomeasure::medianPitchHz(low.samples, low.sampleRate);
    const double femaleHz = audiomeasure::medianPitchHz(high.samples, high.sampleRate);
    QVERIFY2(femaleHz > maleHz * 1.3, qPrintable(QStringLiteral("%1 Hz vs %2 Hz").arg(maleHz).arg(femaleHz)));
}

// The second column is the text with its markup characters taken out. An engine that swallowed the
// characters, or obeyed them as tags, would give about the same audio for both columns.
void TestEspeakSpeech::markupCharactersAreSpoken_data()
{
    QTest::addColumn<QString>("withMarkup");
    QTest::addColumn<QString>("without");
    QTest::newRow("less than") << QStringLiteral("one < two") << QStringLiteral("one two");
    QTest::newRow("greater than") << QStringLiteral("x > y") << QStringLiteral("x y");
    QTest::newRow("heart") << QStringLiteral("love you <3") << QStringLiteral("love you 3");
    QTest::newRow("ampersand") << QStringLiteral("salt & pepper") << QStringLiteral("salt pepper");
    QTest::newRow("tag") << QStringLiteral("<b>bold</b> text") << QStringLiteral("bold text");
    QTest::newRow("entity") << QStringLiteral("Tom &amp; Jerry") << QStringLiteral("Tom Jerry");
    // This is the root element of SSML, the markup that speech engines read as instructions. Here
    // it has to be read out like any other text.
    QTest::newRow("speech markup") << QStringLiteral("<speak>hello</speak>") << QStringLiteral("hello");
}

// At 22050 samples a second the margin is 2205 samples. Being merely a little longer than the
// plain text is therefore not enough.
void TestEspeakSpeech::markupCharactersAreSpoken()
{
    QFETCH(QString, withMarkup);
    QFETCH(QString, without);
    const Spoken marked = speak(withMarkup);
    const Spoken plain = speak(without);
    // Reading "less than" or "and" aloud adds at least a tenth of a second.
    QVERIFY2(marked.samples.size() > plain.samples.size() + static_cast<size_t>(plain.sampleRate / 10),
             qPrintable(QStringLiteral("%1 vs %2").arg(marked.samples.size()).arg(plain.samples.size())));
}

void TestEspeakSpeech::stateFollowsSpeech()
{
    EspeakSpeech speech(std::make_shared<MemorySink>());
    QSignalSpy changed(&speech, &SpeechControl::stateChanged);
    QThread *emittedOn = nullptr;
    connect(&speech, &SpeechControl::stateChanged, this, [&] { emittedOn = QThread::currentThread(); });
    QVERIFY(speech.speakText(Sentence));
    // The state must already be Speaking when speakText returns, before any event has been
    // handled. A caller that starts to wait at once would otherwise take the text for finished.
    QCOMPARE(speech.speakingState(), int(SpeechControl::Speaking));
    QCOMPARE(waitWhileSpeaking(speech), int(SpeechControl::Idle));
    // One change into Speaking and one back to Idle make two; more are allowed.
    QVERIFY(changed.count() >= 2);
    QCOMPARE(emittedOn, QThread::currentThread());
}

void TestEspeakSpeech::emptyTextSpeaksNothing()
{
    auto sink = std::make_shared<MemorySink>();
    EspeakSpeech speech(sink);
    // An empty text is accepted, not refused, yet it leaves no trace: the front is Idle straight
    // away and the device is never opened.
    QVERIFY(speech.speakText(QString()));
    QCOMPARE(speech.speakingState(), int(SpeechControl::Idle));
    QCOMPARE(sink->openCount(), 0);
}

void TestEspeakSpeech::queuedTextsAreAllSpoken()
{
    const Spoken one = speak(Sentence);
    auto sink = std::make_shared<MemorySink>();
    EspeakSpeech speech(sink);
    for (int i = 0; i < 3; ++i)
        QVERIFY(speech.speakText(Sentence));
    QCOMPARE(waitWhileSpeaking(speech), int(SpeechControl::Idle));
    // The sink is opened once for each text, which lets stopDropsQueuedTexts count openings to see
    // how many texts were begun.
    QCOMPARE(sink->openCount(), 3);
    // This front keeps its starting speed of 185, while speak used 175. If length fell in step
    // with speed, three texts would give 3 * 175 / 185, about 2.84 times the single one, still
    // above the 2.5 asked for.
    QVERIFY(sink->sampleCount() > one.samples.size() * 5 / 2);
}

void TestEspeakSpeech::stopSilencesWithin100ms()
{
    auto sink = std::make_shared<PacedSink>();
    EspeakSpeech speech(sink);
    // Twenty sentences are far more than the test listens to, so the stop is sure to cut speech
    // short and not to meet its natural end.
    QVERIFY(speech.speakText(Sentence.repeated(20)));
    // 22050 / 4 is 5512 samples, a quarter of a second. The stop then comes while audio is flowing
    // and not while the engine is starting up.
    QTRY_VERIFY_WITH_TIMEOUT(sink->sampleCount() > 22050 / 4, 5000);

    QVERIFY(speech.stopSpeaking());
    // Taken after stopSpeaking has returned, so the time spent inside the call does not count. If
    // the last write came before this moment, the difference is negative and passes.
    const auto stoppedAt = PacedSink::Clock::now();
    QCOMPARE(speech.speakingState(), int(SpeechControl::Idle));
    const size_t atStop = sink->sampleCount();
    // Three times the allowed delay, long enough for a late write to show up in both checks below.
    QTest::qWait(300);
    const auto silentAfter = sink->lastWrite() - stoppedAt;
    QVERIFY2(silentAfter < 100ms,
             qPrintable(QStringLiteral("%1 ms").arg(
                 std::chrono::duration_cast<std::chrono::milliseconds>(silentAfter).count())));
    // Fewer than 2205 samples, a tenth of a second, may still arrive after the stop.
    QVERIFY(sink->sampleCount() - atStop < 22050 / 10);
    QVERIFY(sink->flushCount() >= 1);

    // The engine is free again at once.
    sink->clear();
    QVERIFY(speech.speakText(QStringLiteral("Again.")));
    QCOMPARE(waitWhileSpeaking(speech, 10s), int(SpeechControl::Idle));
    // The sink was cleared before this text, so these samples can only come from it and not from
    // the sentences that were stopped.
    QVERIFY(sink->sampleCount() > 0);
}

void TestEspeakSpeech::stopDropsQueuedTexts()
{
    auto sink = std::make_shared<PacedSink>();
    EspeakSpeech speech(sink);
    for (int i = 0; i < 5; ++i)
        QVERIFY(speech.speakText(Sentence));
    // Waits for the first text to sound. A stop before that could find the sink never opened, and
    // the count of 1 below would not hold.
    QTRY_VERIFY_WITH_TIMEOUT(sink->sampleCount() > 0, 5000);
    speech.stopSpeaking();
    QTest::qWait(300);
    // One opening for five accepted texts means that the other four never reached the device.
    QCOMPARE(sink->openCount(), 1);
    QCOMPARE(speech.speakingState(), int(SpeechControl::Idle));
}

// Both fronts go through one engine, so voice, speed and pitch have to be applied for each
// utterance. The two are set far apart, 450 against 80 and 0 against 100, so that a setting taken
// from the other front would show clearly.
void TestEspeakSpeech::twoFrontsKeepTheirOwnVoices()
{
    auto lowSink = std::make_shared<MemorySink>();
    auto highSink = std::make_shared<MemorySink>();
    EspeakSpeech low(lowSink);
    EspeakSpeech high(highSink);
    low.setSpeechSpeed(450);
    low.setSpeechPitch(0);
    high.selectVoice(voiceNamed(high, QStringLiteral("English (America) + Female 2")));
    high.setSpeechSpeed(80);
    high.setSpeechPitch(100);
    // Choosing a voice on one front must not move the choice of the other.
    QCOMPARE(low.currentVoice(), 1);

    // Interleaved, so that each utterance follows one of the other front.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(low.speakText(Sentence));
        QVERIFY(high.speakText(Sentence));
    }
    QCOMPARE(waitWhileSpeaking(low), int(SpeechControl::Idle));
    QCOMPARE(waitWhileSpeaking(high), int(SpeechControl::Idle));

    const Spoken lowAlone = speak(Sentence, 1, 450, 0);
    const Spoken highAlone = speak(Sentence, high.currentVoice(), 80, 100);
    // True within five percent either way, both ends left out: for 10000 wanted samples it accepts
    // 9501 to 10499.
    const auto near = [](size_t got, size_t want) { return got > want * 95 / 100 && got < want * 105 / 100; };
    // Each front spoke the sentence twice, so it is held to twice the length of one utterance with
    // the same settings. An utterance at the other front's speed would fall outside the five
    // percent.
    QVERIFY(near(lowSink->sampleCount(), 2 * lowAlone.samples.size()));
    QVERIFY(near(highSink->sampleCount(), 2 * highAlone.samples.size()));
    QVERIFY(audiomeasure::medianPitchHz(highSink->samples(), 22050) >
            1.4 * audiomeasure::medianPitchHz(lowSink->samples(), 22050));
}

void TestEspeakSpeech::stopOnOneFrontLeavesTheOther()
{
    auto stoppedSink = std::make_shared<PacedSink>();
    auto goingSink = std::make_shared<MemorySink>();
    EspeakSpeech stopped(stoppedSink);
    EspeakSpeech going(goingSink);
    // The order matters: the other front's text waits between two texts of the front that is
    // stopped. The stop has to take out the first and the last and leave the middle one in its
    // place.
    QVERIFY(stopped.speakText(Sentence.repeated(10)));
    QVERIFY(going.speakText(Sentence));
    QVERIFY(stopped.speakText(Sentence));
    QTRY_VERIFY_WITH_TIMEOUT(stoppedSink->sampleCount() > 0, 5000);
    stopped.stopSpeaking();
    QCOMPARE(stopped.speakingState(), int(SpeechControl::Idle));
    // The other front counts as Speaking from the moment its text was accepted, and a stop
    // elsewhere must not change that.
    QCOMPARE(going.speakingState(), int(SpeechControl::Speaking));
    QCOMPARE(waitWhileSpeaking(going), int(SpeechControl::Idle));
    // More than 95 percent of a full reading, in whole numbers: a reference of 20000 samples asks
    // for more than 19000.
    QVERIFY(goingSink->sampleCount() * 20 > speak(Sentence).samples.size() * 19);
    QCOMPARE(stoppedSink->openCount(), 1);
}

void TestEspeakSpeech::destroyingSpeakingFrontIsSafe()
{
    auto sink = std::make_shared<PacedSink>();
    {
        // The inner block ends the front's life in the middle of its speech. The sink outlives it
        // because the test holds a share of its own.
        EspeakSpeech speech(sink);
        QVERIFY(speech.speakText(Sentence.repeated(10)));
        QTRY_VERIFY_WITH_TIMEOUT(sink->sampleCount() > 0, 5000);
    }
    const size_t atEnd = sink->sampleCount();
    QTest::qWait(100);
    // Stricter than after a stop: not one sample may arrive once the destructor has returned, so
    // the destructor has to wait until writing is over.
    QCOMPARE(sink->sampleCount(), atEnd);
    // A new front must still get its text spoken, so the destroyed one may not leave the engine
    // busy.
    QCOMPARE(speak(QStringLiteral("Still here.")).state, int(SpeechControl::Idle));
}

void TestEspeakSpeech::failingDevice_data()
{
    QTest::addColumn<int>("failOn");
    QTest::addColumn<int>("goodWrites");
    QTest::newRow("cannot open") << int(FailingSink::FailOn::Open) << 0;
    // Three writes go through first, so this failure hits an utterance that has already begun,
    // unlike the row above.
    QTest::newRow("fails while playing") << int(FailingSink::FailOn::Write) << 3;
}

void TestEspeakSpeech::failingDevice()
{
    QFETCH(int, failOn);
    QFETCH(int, goodWrites);
    auto sink = std::make_shared<FailingSink>(FailingSink::FailOn(failOn), goodWrites);
    EspeakSpeech speech(sink);
    // The text is accepted even when the device cannot be opened. The failure shows only later,
    // through the state.
    QVERIFY(speech.speakText(Sentence));
    QCOMPARE(waitWhileSpeaking(speech, 5s), int(SpeechControl::Failed));
    // Failed has to last after the wait is over, until a stop or a new text, so that a caller who
    // asks late still learns of it.
    QCOMPARE(speech.speakingState(), int(SpeechControl::Failed));

    // A stop clears the failure; a device that works again speaks again.
    speech.stopSpeaking();
    QCOMPARE(speech.speakingState(), int(SpeechControl::Idle));
    sink->repair();
    QVERIFY(speech.speakText(Sentence));
    QCOMPARE(waitWhileSpeaking(speech, 10s), int(SpeechControl::Idle));
    // More than one second of sound, so the sentence was really spoken and not cut off after a few
    // writes.
    QVERIFY(sink->sampleCount() > 22050);
}

void TestEspeakSpeech::badTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spokenPart");
    // In this order the two halves form one character, U+1F600. Alone or reversed they are not
    // valid UTF-16, which is what most of the rows using them are about.
    const QChar high(char16_t(0xd83d));
    const QChar low(char16_t(0xde00));
    // Code that took the text as a C string would end at the NUL and lose the second word. The
    // audio would then fall short of the reference.
    QTest::newRow("NUL inside") << (QStringLiteral("hello") + QChar(u'\0') + QStringLiteral("world"))
                                << QStringLiteral("hello world");
    // An empty second column means there is nothing to compare with; only the return to Idle is
    // checked.
    QTest::newRow("only NULs") << QString(5, QChar(u'\0')) << QString();
    QTest::newRow("lone high surrogate")
        << (QStringLiteral("hello ") + high + QStringLiteral(" world")) << QStringLiteral("hello world");
    QTest::newRow("lone low surrogate")
        << (QStringLiteral("hello ") + low + QStringLiteral("world")) << QStringLiteral("hello world");
    QTest::newRow("surrogates reversed")
        << (QStringLiteral("hello") + low + high + QStringLiteral("world")) << QStringLiteral("hello world");
    QTest::newRow("surrogate at the end")
        << (QStringLiteral("hello world") + high) << QStringLiteral("hello world");
    // The printable rest of the escape sequence, [31m, may be read aloud. That does no harm, as
    // the audio is checked only for being too short.
    QTest::newRow("control characters")
        << QStringLiteral("hello\x01\x02\x1b[31m\x7f world\x0c\x0b") << QStringLiteral("hello world");
    QTest::newRow("C1 controls") << (QStringLiteral("hello") + QChar(char16_t(0x85)) + QChar(char16_t(0x9b)) +
                                     QStringLiteral("world"))
                                 << QStringLiteral("hello world");
    QTest::newRow("noncharacters") << (QStringLiteral("hello ") + QChar(char16_t(0xfffe)) +
                                       QChar(char16_t(0xffff)))
                                   << QStringLiteral("hello");
    QTest::newRow("emoji pair") << (QStringLiteral("hello ") + high + low) << QStringLiteral("hello");
}

void TestEspeakSpeech::badTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, spokenPart);
    const Spoken spoken = speak(text);
    QCOMPARE(spoken.state, int(SpeechControl::Idle));
    // What surrounds the bad characters is still spoken.
    if (!spokenPart.isEmpty()) {
        const Spoken reference = speak(spokenPart);
        // Only a lower limit, 90 percent of the reference: for 10000 samples more than 9000 are
        // needed. Extra sound for the odd characters is allowed, lost words are not.
        QVERIFY2(
            spoken.samples.size() * 10 > reference.samples.size() * 9,
            qPrintable(QStringLiteral("%1 vs %2").arg(spoken.samples.size()).arg(reference.samples.size())));
    }
}

void TestEspeakSpeech::hugeTexts_data()
{
    // Counted in UTF-16 units, 1048576 of them. The phrase in the first row has 13, so 80659
    // copies fit and make 1048567.
    const qsizetype megabyte = 1 << 20;
    QTest::addColumn<QString>("text");
    QTest::newRow("words") << QStringLiteral("hello world. ").repeated(megabyte / 13);
    QTest::newRow("one long word") << QString(megabyte, u'a');
    QTest::newRow("less-than signs") << QString(megabyte, u'<');
    QTest::newRow("ampersands") << QString(megabyte, u'&');
    QTest::newRow("NULs") << QString(megabyte, QChar(u'\0'));
    QTest::newRow("lone surrogates") << QString(megabyte, QChar(char16_t(0xdc00)));
    QTest::newRow("blanks") << QString(megabyte, u' ');
    QTest::newRow("digits") << QString(megabyte, u'7');
}

void TestEspeakSpeech::hugeTexts()
{
    QFETCH(QString, text);
    auto sink = std::make_shared<MemorySink>();
    EspeakSpeech speech(sink);
    // Each of these texts must be accepted, also those made only of NULs, blanks or lone
    // surrogates, which may give no sound at all.
    QVERIFY(speech.speakText(text));
    // Either it is over soon or it is speaking; in both cases a stop frees the
    // engine for the next text.
    QTRY_VERIFY_WITH_TIMEOUT(sink->sampleCount() > 0 || speech.speakingState() != SpeechControl::Speaking,
                             20000);
    speech.stopSpeaking();
    sink->clear();
    QVERIFY(speech.speakText(QStringLiteral("Done.")));
    QCOMPARE(waitWhileSpeaking(speech, 20s), int(SpeechControl::Idle));
    QVERIFY(sink->sampleCount() > 0);
}

// Runs without a display but still with a core application, whose event loop the waits need. The
// moc file is included below because the class with Q_OBJECT stands in a source file.
QTEST_GUILESS_MAIN(TestEspeakSpeech)
#include "tst_espeakspeech.moc"

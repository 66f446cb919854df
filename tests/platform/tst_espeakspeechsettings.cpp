// The espeak-ng engine's voices and speech settings: the voice table and
// its names, choosing a voice, the best voice for a language, speed and
// pitch held to their ranges, and what a new engine starts with.
#include "platform/engines/espeakspeech.h"
#include "support/memorysink.h"

#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace vocalia;

namespace {

// Voice numbers start at 1 and list positions at 0, so the name of voice n stands at n - 1.
QStringList voiceNames(const SpeechControl &speech)
{
    QStringList names;
    for (int v = 1; v <= speech.voiceCount(); ++v)
        names.append(speech.voiceNameAt(v));
    return names;
}

} // namespace

// These checks read and set values without speaking a text. The memory sink is there because a
// front needs one to be made.
class TestEspeakSpeechSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void voiceTable();
    void voiceNameOutOfRange_data();
    void voiceNameOutOfRange();
    void setCurrentVoice_data();
    void setCurrentVoice();
    void findBestVoice_data();
    void findBestVoice();
    void findBestVoiceForLocale();
    void clamping_data();
    void clamping();
    void halfSpan_data();
    void halfSpan();
    void defaults();
};

void TestEspeakSpeechSettings::voiceTable()
{
    EspeakSpeech speech(std::make_shared<MemorySink>());
    const QStringList names = voiceNames(speech);
    QVERIFY2(names.size() >= 40, qPrintable(QString::number(names.size())));
    QCOMPARE(names.first(), QStringLiteral("English (America)"));
    // A set drops duplicates, so equal sizes prove that no name occurs twice. Looking up a voice
    // by name depends on that.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    QVERIFY(names.contains(QStringLiteral("English (America) + Female 2")));
    QVERIFY(names.contains(QStringLiteral("English (Great Britain)")));
    QVERIFY(names.contains(QStringLiteral("German")));

    // Every English voice comes before every other language.
    const qsizetype firstOther =
        std::find_if(names.begin(), names.end(), [](const QString &n) { return !n.startsWith(u"English"); }) -
        names.begin();
    // More than ten English entries have to lead the list. Without this limit an empty English
    // part would also pass the loop below.
    QVERIFY(firstOther > 10);
    // If every name began with English, firstOther would equal the size of the list and the loop
    // would have nothing to check.
    for (qsizetype i = firstOther; i < names.size(); ++i)
        QVERIFY2(!names.at(i).startsWith(u"English ("), qPrintable(names.at(i)));
}

void TestEspeakSpeechSettings::voiceNameOutOfRange_data()
{
    // The number of voices is known only once a front exists, so a row gives an offset and says
    // whether it counts from 0 or from the last voice.
    QTest::addColumn<int>("offsetFromCount");
    QTest::addColumn<bool>("fromStart");
    QTest::newRow("zero") << 0 << true;
    QTest::newRow("negative") << -1 << true;
    QTest::newRow("one past the last") << 1 << false;
}

void TestEspeakSpeechSettings::voiceNameOutOfRange()
{
    QFETCH(int, offsetFromCount);
    QFETCH(bool, fromStart);
    EspeakSpeech speech(std::make_shared<MemorySink>());
    // With 50 voices the last row gives 51, while the other two rows stay 0 and -1.
    const int number = fromStart ? offsetFromCount : speech.voiceCount() + offsetFromCount;
    QVERIFY(speech.voiceNameAt(number).isEmpty());
    // The last number itself must still have a name, which puts the limit exactly at voiceCount
    // and not one below it.
    QVERIFY(!speech.voiceNameAt(speech.voiceCount()).isEmpty());
}

// Here -1 and -2 are not voice numbers: the test replaces them by the last voice and by the one
// after it.
void TestEspeakSpeechSettings::setCurrentVoice_data()
{
    QTest::addColumn<int>("voice");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("first") << 1 << true;
    QTest::newRow("second") << 2 << true;
    QTest::newRow("last") << -1 << true;
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("past the last") << -2 << false;
}

void TestEspeakSpeechSettings::setCurrentVoice()
{
    QFETCH(int, voice);
    QFETCH(bool, accepted);
    EspeakSpeech speech(std::make_shared<MemorySink>());
    if (voice == -1)
        voice = speech.voiceCount();
    else if (voice == -2)
        voice = speech.voiceCount() + 1;
    // Starts from a voice that the rows for 1 and 2 do not name, so an accepted change can be seen
    // and a refused one must leave 3 in place.
    speech.setCurrentVoice(3);
    QCOMPARE(speech.setCurrentVoice(voice), accepted);
    QCOMPARE(speech.currentVoice(), accepted ? voice : 3);
    // selectVoice has to accept and refuse the same numbers as setCurrentVoice.
    QCOMPARE(speech.selectVoice(voice), accepted);
}

// The search text may be a full voice name, a language tag or a locale name. An empty expectation
// stands for the answer 0, no voice found.
void TestEspeakSpeechSettings::findBestVoice_data()
{
    QTest::addColumn<QString>("ranking");
    QTest::addColumn<QString>("expected");
    QTest::newRow("voice name") << QStringLiteral("English (Great Britain) + Male 3")
                                << QStringLiteral("English (Great Britain) + Male 3");
    QTest::newRow("language") << QStringLiteral("de") << QStringLiteral("German");
    QTest::newRow("language and region") << QStringLiteral("pt-BR") << QStringLiteral("Portuguese (Brazil)");
    QTest::newRow("locale name") << QStringLiteral("en_US") << QStringLiteral("English (America)");
    // No voice is listed for this region, so the region is dropped and the language alone decides.
    QTest::newRow("unknown region falls back to the language")
        << QStringLiteral("fr-CA") << QStringLiteral("French (France)");
    QTest::newRow("unknown") << QStringLiteral("xx-nowhere") << QString();
}

void TestEspeakSpeechSettings::findBestVoice()
{
    QFETCH(QString, ranking);
    QFETCH(QString, expected);
    EspeakSpeech speech(std::make_shared<MemorySink>());
    const int voice = speech.findBestVoice(ranking);
    if (expected.isEmpty())
        QCOMPARE(voice, 0);
    else
        QCOMPARE(speech.voiceNameAt(voice), expected);
}

void TestEspeakSpeechSettings::findBestVoiceForLocale()
{
    EspeakSpeech speech(std::make_shared<MemorySink>());
    // The text "0" asks for the voice of the system's locale, and the empty text further down must
    // give the same one.
    const int voice = speech.findBestVoice(QStringLiteral("0"));
    QVERIFY(voice >= 1 && voice <= speech.voiceCount());
    const QLocale locale = QLocale::system();
    const int forLocale = speech.findBestVoice(locale.name());
    // The expected value depends on the machine. Voice 1 is due when the system runs in the C
    // locale or when no voice speaks its language, so the test passes under any locale.
    QCOMPARE(voice, forLocale != 0 && locale.language() != QLocale::C ? forLocale : 1);
    QCOMPARE(speech.findBestVoice(QString()), voice);
}

// Each limit is tried on the value itself, one step outside it and, for speed, far away. 79
// becomes 80 and 451 becomes 450, while 300 is kept.
void TestEspeakSpeechSettings::clamping_data()
{
    QTest::addColumn<bool>("isSpeed");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("speed far below") << true << -1000 << 80;
    QTest::newRow("speed just below") << true << 79 << 80;
    QTest::newRow("speed lowest") << true << 80 << 80;
    QTest::newRow("speed inside") << true << 300 << 300;
    QTest::newRow("speed highest") << true << 450 << 450;
    QTest::newRow("speed just above") << true << 451 << 450;
    QTest::newRow("speed far above") << true << 1000000 << 450;
    QTest::newRow("pitch below") << false << -1 << 0;
    QTest::newRow("pitch lowest") << false << 0 << 0;
    QTest::newRow("pitch inside") << false << 73 << 73;
    QTest::newRow("pitch highest") << false << 100 << 100;
    QTest::newRow("pitch above") << false << 101 << 100;
}

void TestEspeakSpeechSettings::clamping()
{
    QFETCH(bool, isSpeed);
    QFETCH(int, value);
    QFETCH(int, expected);
    EspeakSpeech speech(std::make_shared<MemorySink>());
    // The rows hold these limits as plain numbers, so they are pinned here first. A changed range
    // then fails at this point and not as a puzzling clamped value.
    QCOMPARE(speech.speedMinimum(), 80);
    QCOMPARE(speech.speedMaximum(), 450);
    QCOMPARE(speech.pitchMinimum(), 0);
    QCOMPARE(speech.pitchMaximum(), 100);
    if (isSpeed) {
        // A value out of range is still a success for the setter: it is pulled to the nearest
        // limit and not refused.
        QVERIFY(speech.setSpeechSpeed(value));
        QCOMPARE(speech.speechSpeed(), expected);
    } else {
        QVERIFY(speech.setSpeechPitch(value));
        QCOMPARE(speech.speechPitch(), expected);
    }
}

// Half the distance between the bounds, not the point midway: 80 and 450 give 370 / 2 = 185, where
// the midpoint would be 265. Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
// Cutting off the fraction would fail the row with 7, and rounding up the row with 5.
void TestEspeakSpeechSettings::halfSpan_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("expected");
    QTest::newRow("speed bounds") << 80 << 450 << 185;
    QTest::newRow("pitch bounds") << 0 << 100 << 50;
    QTest::newRow("half to even down") << 0 << 5 << 2;
    QTest::newRow("half to even up") << 0 << 7 << 4;
    QTest::newRow("half of one") << 0 << 1 << 0;
    QTest::newRow("one and a half") << 10 << 13 << 2;
    QTest::newRow("empty span") << 5 << 5 << 0;
}

void TestEspeakSpeechSettings::halfSpan()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, expected);
    QCOMPARE(vocalia::halfSpan(minimum, maximum), expected);
}

// A new front starts at speed 185 and pitch 50, both taken from halfSpan and its own limits. Code
// that compares audio with a front left at its defaults has to allow for that speed.
void TestEspeakSpeechSettings::defaults()
{
    EspeakSpeech speech(std::make_shared<MemorySink>());
    QCOMPARE(speech.voiceNameAt(speech.currentVoice()), QStringLiteral("English (America)"));
    QCOMPARE(speech.speechSpeed(), vocalia::halfSpan(speech.speedMinimum(), speech.speedMaximum()));
    QCOMPARE(speech.speechPitch(), vocalia::halfSpan(speech.pitchMinimum(), speech.pitchMaximum()));
    QCOMPARE(speech.speakingState(), int(SpeechControl::Idle));
}

QTEST_GUILESS_MAIN(TestEspeakSpeechSettings)
#include "tst_espeakspeechsettings.moc"

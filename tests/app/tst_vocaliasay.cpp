/*
 * Runs the command line speech program as a separate process and judges it by its exit code, its
 * two output streams and the WAV files it writes. The tests go through runSay(), which gathers
 * these results into a Run. Files land in one temporary directory shared by the tests, and are
 * read back and measured for format, length, loudness and pitch. Where sound output must not be
 * available, withoutAudioServer() supplies an environment whose sound server cannot be reached.
 */
#include "support/audiomeasure.h"
#include "support/pulseserver.h"
#include "support/wavreader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vocalia;

namespace {

// The result of one finished process. An exit code of -1 means that it did not start, crashed or
// ran out of time.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks until the program ends, for at most a minute. Without an environment argument the program
// inherits that of the test.
Run runSay(const QStringList &arguments,
           const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VOCALIA_SAY_PATH), arguments);
    Run run;
    // Returns the untouched Run, with -1 and empty texts, so a check for 0 or for a positive code
    // fails. A process still running is killed when its QProcess is destroyed here.
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Replaces any PULSE_SERVER the test inherited, so a sound server running on the machine is not
// used by mistake. Just this copy of the environment changes.
QProcessEnvironment withoutAudioServer()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/vocalia-test/pulse.sock"));
    return env;
}

} // namespace

class TestVocaliaSay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listVoices();
    void voiceTableIsStableAcrossRuns();
    void writesWav();
    void optionsShapeTheAudio_data();
    void optionsShapeTheAudio();
    void failures_data();
    void failures();

private:
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestVocaliaSay::listVoices()
{
    const Run run = runSay({QStringLiteral("--list-voices")});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 40);
    QCOMPARE(lines.first(), QStringLiteral("1\tEnglish (America)\t80-450\t0-100"));
    // Four fields separated by tabs: number, name, speed range and pitch range. The name may hold
    // spaces but no tab, and both ranges are the same for each voice.
    static const QRegularExpression line(QStringLiteral("^(\\d+)\\t([^\\t]+)\\t80-450\\t0-100$"));
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = line.match(lines.at(i));
        QVERIFY2(match.hasMatch(), qPrintable(lines.at(i)));
        // Numbers run from 1 without gaps: the line at index 0 must carry 1, the next 2.
        QCOMPARE(match.captured(1).toInt(), i + 1);
    }
}

void TestVocaliaSay::voiceTableIsStableAcrossRuns()
{
    // Every run builds the table afresh; a stored voice name must find the
    // same voice in the next run.
    const Run first = runSay({QStringLiteral("--list-voices")});
    const Run second = runSay({QStringLiteral("--list-voices")});
    QCOMPARE(first.exitCode, 0);
    // Two empty lists would also be equal, so the first must hold something.
    QVERIFY(!first.out.isEmpty());
    QCOMPARE(second.out, first.out);
}

void TestVocaliaSay::writesWav()
{
    const QString path = m_dir.filePath(QStringLiteral("hello.wav"));
    // The text is given as two arguments, and the missing sound server shows that writing a file
    // does not depend on one.
    const Run run = runSay({QStringLiteral("--wav"), path, QStringLiteral("Hello"), QStringLiteral("world.")},
                           withoutAudioServer());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.err.isEmpty());
    const WavContent wav = readWav(path);
    QVERIFY2(wav.problem.isEmpty(), qPrintable(wav.problem));
    QCOMPARE(wav.channels, 1);
    QCOMPARE(wav.bitsPerSample, 16);
    QCOMPARE(wav.sampleRate, 22050);
    // 22050 / 2 = 11025 samples, half a second at this rate; the loudness check after it rules out
    // a file of silence.
    QVERIFY(wav.samples.size() > 22050 / 2);
    QVERIFY(audiomeasure::rms(wav.samples) > 500);
}

// Each row pairs two option sets, ordered so that the second gives the higher pitch or the longer
// audio. That is why the speed row has the fast 450 first and the slow 80 second.
void TestVocaliaSay::optionsShapeTheAudio_data()
{
    QTest::addColumn<QStringList>("plain");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<bool>("byPitch");
    QTest::newRow("speed") << QStringList{QStringLiteral("--speed"), QStringLiteral("450")}
                           << QStringList{QStringLiteral("--speed"), QStringLiteral("80")} << false;
    QTest::newRow("pitch") << QStringList{QStringLiteral("--pitch"), QStringLiteral("0")}
                           << QStringList{QStringLiteral("--pitch"), QStringLiteral("100")} << true;
    QTest::newRow("voice") << QStringList{QStringLiteral("--voice"), QStringLiteral("1")}
                           << QStringList{QStringLiteral("--voice"), QStringLiteral("4")} << true;
}

void TestVocaliaSay::optionsShapeTheAudio()
{
    QFETCH(QStringList, plain);
    QFETCH(QStringList, changed);
    QFETCH(bool, byPitch);
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog.");
    // The rows share these two names, so each row writes its files anew before reading them.
    const QString first = m_dir.filePath(QStringLiteral("first.wav"));
    const QString second = m_dir.filePath(QStringLiteral("second.wav"));
    QCOMPARE(runSay(plain + QStringList{QStringLiteral("--wav"), first, text}).exitCode, 0);
    QCOMPARE(runSay(changed + QStringList{QStringLiteral("--wav"), second, text}).exitCode, 0);
    const WavContent a = readWav(first);
    const WavContent b = readWav(second);
    if (byPitch) {
        // Voice 4 is a female variant of voice 1.
        QVERIFY(audiomeasure::medianPitchHz(b.samples, 22050) >
                1.3 * audiomeasure::medianPitchHz(a.samples, 22050));
    } else {
        // The speeds differ by 450 / 80, about 5.6 times, so asking for more than three times the
        // samples leaves room for speech that does not stretch exactly in step.
        QVERIFY(b.samples.size() > 3 * a.samples.size());
    }
}

// The message column holds a fragment that the error output must contain, in any letter case, to
// show that the run failed for the intended reason.
void TestVocaliaSay::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // A path that can be written, so that in the rows using it the text is the one thing wrong.
    const QString wav = m_dir.filePath(QStringLiteral("failure.wav"));
    // Nothing is wrong with the argument here; the failure comes from the unreachable sound
    // server.
    QTest::newRow("no audio server") << QStringList{QStringLiteral("hello")} << QStringLiteral("audio");
    QTest::newRow("voice zero") << QStringList{QStringLiteral("--voice"), QStringLiteral("0"),
                                               QStringLiteral("hi")}
                                << QStringLiteral("voice");
    QTest::newRow("voice past the last")
        << QStringList{QStringLiteral("--voice"), QStringLiteral("100000"), QStringLiteral("hi")}
        << QStringLiteral("voice");
    QTest::newRow("voice not a number")
        << QStringList{QStringLiteral("--voice"), QStringLiteral("two"), QStringLiteral("hi")}
        << QStringLiteral("voice");
    // 1000 lies above the upper limit of 450 shown in the voice list.
    QTest::newRow("speed out of range")
        << QStringList{QStringLiteral("--speed"), QStringLiteral("1000"), QStringLiteral("hi")}
        << QStringLiteral("speed");
    QTest::newRow("pitch not a number")
        << QStringList{QStringLiteral("--pitch"), QStringLiteral("high"), QStringLiteral("hi")}
        << QStringLiteral("pitch");
    // The temporary directory exists but the folders below it do not, and the error has to name
    // the path.
    QTest::newRow("unwritable file") << QStringList{QStringLiteral("--wav"),
                                                    m_dir.filePath(QStringLiteral("missing/folder/x.wav")),
                                                    QStringLiteral("hi")}
                                     << QStringLiteral("missing/folder");
    QTest::newRow("no text") << QStringList{QStringLiteral("--wav"), wav} << QStringLiteral("text");
    QTest::newRow("blank text") << QStringList{QStringLiteral("--wav"), wav, QStringLiteral("  ")}
                                << QStringLiteral("text");
    QTest::newRow("bad option") << QStringList{QStringLiteral("--loud"), QStringLiteral("hi")}
                                << QStringLiteral("loud");
}

void TestVocaliaSay::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = runSay(arguments, withoutAudioServer());
    // Above zero rather than merely not zero: the -1 of a crash or timeout must not count as a
    // reported failure.
    QVERIFY(run.exitCode > 0);
    QVERIFY2(run.err.contains(message, Qt::CaseInsensitive), qPrintable(run.err));
    // Errors belong on the error stream alone, so a caller reading standard output gets nothing
    // from a failed run.
    QVERIFY(run.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestVocaliaSay)
#include "tst_vocaliasay.moc"

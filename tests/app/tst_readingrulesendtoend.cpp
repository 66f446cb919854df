// The reading rules in the real program on a desktop of the test's own,
// through the clipboard, copied by another program (xclip): what a rule
// silences is not spoken, what it shapes is spoken shaped; and the other
// programs' sound lowered while it speaks, put back after, and put back by
// the next start after the program was killed with SIGKILL mid-sentence.
#include "support/clipboardowner.h"
#include "support/desktopsession.h"
#include "support/pulseserver.h"
#include "support/vocaliarun.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

using vocalia::PulseServer;
using vocalia::test::ClipboardOwner;
using vocalia::test::DesktopSession;
using vocalia::test::VocaliaRun;

// The session and sound server are shared by the tests, while each test starts its own VocaliaRun
// on them. Settings therefore belong to a run, but the clipboard belongs to the shared session.
class TestReadingRulesEndToEnd : public QObject
{
    Q_OBJECT
private:
    DesktopSession m_session;
    PulseServer m_pulse;
    std::unique_ptr<ClipboardOwner> m_owner;

    // Another program (xclip) takes the clipboard with text.
    void copy(const QString &text)
    {
        // The new owner is constructed before the assignment destroys the previous one, and it
        // takes the clipboard only in start(), after the old object is gone.
        m_owner = std::make_unique<ClipboardOwner>(m_session);
        QVERIFY(m_owner->start(text));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_session.startForTest())
            return;
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorString()));
    }
    // Qt Test calls this after each test function and each data row, so no clipboard owner is
    // carried over into the next row.
    void cleanup() { m_owner.reset(); }

    void clipboardRule_data()
    {
        QTest::addColumn<VocaliaRun::Settings>("settings");
        QTest::addColumn<QString>("silenced"); // copied first, never spoken
        QTest::addColumn<QString>("copied");   // copied then
        QTest::addColumn<QString>("spoken");
        using S = VocaliaRun::Settings;
        // The first three rows name a text that must stay unspoken before the one that is heard.
        // The later rows leave it empty, and clipboardRule() then skips that copy.
        QTest::newRow("ignore pattern") << S{{"IgnorePattern", "^password"}} << "password: hunter2"
                                        << "the door is open"
                                        << "THE DOOR IS OPEN";
        QTest::newRow("bot command") << S{{"IgnorePrefixes", "!"}} << "!roll dice"
                                     << "rolled a six"
                                     << "ROLLED A SIX";
        QTest::newRow("mentions only") << S{{"OnlyKeywords", "deploy"}} << "lunch at noon"
                                       << "deploy is done"
                                       << "DEPLOY IS DONE";
        // "one two three four" has 18 characters and adding " five" makes 23, so a limit of 20
        // falls inside "five". The cut goes back to the last whole word, and the notice follows
        // it.
        QTest::newRow("length") << S{{"MaxLength", "20"}} << QString() << "one two three four five six seven"
                                << "ONE TWO THREE FOUR MESSAGE SHORTENED";
        // The run of the letter o shrinks to three, and so do the four repeated words.
        QTest::newRow("repeats") << S{{"SqueezeRepeats", "1"}} << QString() << "nooooooo way way way way"
                                 << "NOOO WAY WAY WAY";
        // Two equal emoji in a row are spoken as one name with a count.
        QTest::newRow("emoji by name") << S{{"Emoji", "1"}} << QString() << "well done 🎉🎉"
                                       << "WELL DONE PARTY POPPER TIMES 2";
        QTest::newRow("emoji dropped") << S{{"Emoji", "2"}} << QString() << "well done 🎉"
                                       << "WELL DONE";
    }
    void clipboardRule()
    {
        QFETCH(VocaliaRun::Settings, settings);
        QFETCH(QString, silenced);
        QFETCH(QString, copied);
        QFETCH(QString, spoken);
        VocaliaRun vocalia(m_session.environment(), m_pulse);
        const QString started = vocalia.start(QStringLiteral("ClipBoard"), settings);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        // Counted after the start and before the first copy, so what the program says on starting
        // stays out of the comparison below.
        const qsizetype before = vocalia.spoken().size();
        if (!silenced.isEmpty()) {
            copy(silenced);
            // Taken and passed over before the next copy arrives.
            QTRY_VERIFY_WITH_TIMEOUT(m_owner->served() > 0, 30000);
        }
        copy(copied);
        QTRY_VERIFY2_WITH_TIMEOUT(vocalia.spoken().contains(spoken), qPrintable(vocalia.log()), 30000);
        // Compares everything spoken since the start, not just the expected text: a silenced text
        // that got through would show here as an extra entry.
        QCOMPARE(vocalia.spoken().mid(before), QStringList{spoken});
        QVERIFY(vocalia.stop());
    }

    // Follows the volume of a steady tone played by another process through three stages: lowered
    // and restored around a sentence, left lowered by a kill, and restored by a second run.
    void otherSoundLowered()
    {
        constexpr quint32 StartVolume = 52000;
        QTemporaryDir files;
        QProcess tone;
        m_pulse.playTone(tone, files.path());
        QTRY_VERIFY_WITH_TIMEOUT(m_pulse.streamVolumes().size() == 1, 20000);
        // The tone is the sole stream at this point, so the first key is its own. Keeping the key
        // tells it apart from streams that join later.
        const int stream = m_pulse.streamVolumes().firstKey();
        m_pulse.setStreamVolume(stream, StartVolume);
        // A stream that has gone reads as 0, so the comparisons fail instead of reading past the
        // end.
        const auto toneVolume = [&] { return m_pulse.streamVolumes().value(stream).value(0); };
        // The baseline must be in place before Vocalia starts, or the later comparisons would
        // measure from another volume.
        QTRY_COMPARE(toneVolume(), StartVolume);

        // Declared outside the block so that it outlives the killed run: the second run gets the
        // same home and whatever was left there.
        QTemporaryDir home;
        const VocaliaRun::Settings duck{{"Duck", "30"}};
        {
            VocaliaRun vocalia(m_session.environment(), m_pulse, home.path());
            const QString started = vocalia.start(QStringLiteral("ClipBoard"), duck);
            QVERIFY2(started.isEmpty(), qPrintable(started));
            copy(QStringLiteral("a short one"));
            // The setting is a percentage of the stream's own volume: 52000 * 30 / 100 = 15600.
            QTRY_COMPARE_WITH_TIMEOUT(toneVolume(), StartVolume * 30 / 100, 30000);
            // Full volume must be seen before the second copy. Otherwise the wait after that copy
            // could be met by the lowering for the first sentence.
            QTRY_COMPARE_WITH_TIMEOUT(toneVolume(), StartVolume, 30000);
            QVERIFY2(vocalia.spoken().contains(QStringLiteral("A SHORT ONE")), qPrintable(vocalia.log()));

            // Killed mid-sentence: the sound stays lowered.
            copy(QStringLiteral("a long sentence that takes its time, said slowly and at length, so that the "
                                "program is still speaking when it is killed without warning"));
            // The lowered volume is the sign that the long sentence has begun, which is the moment
            // to kill.
            QTRY_COMPARE_WITH_TIMEOUT(toneVolume(), StartVolume * 30 / 100, 30000);
            ::kill(static_cast<pid_t>(vocalia.pid()), SIGKILL);
            // The process must be gone before the volume is read, and before another run uses the
            // same home.
            QTRY_VERIFY_WITH_TIMEOUT(!vocalia.running(), 10000);
            QCOMPARE(toneVolume(), StartVolume * 30 / 100);
        }
        // The next start puts it back.
        VocaliaRun next(m_session.environment(), m_pulse, home.path());
        // No settings are passed and nothing is copied, so the volume has to come back through the
        // start itself, not after a sentence.
        const QString started = next.start(QStringLiteral("ClipBoard"));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QTRY_COMPARE_WITH_TIMEOUT(toneVolume(), StartVolume, 10000);
        QVERIFY(next.stop());
        tone.kill();
        tone.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestReadingRulesEndToEnd)
#include "tst_readingrulesendtoend.moc"

// Lowering the other programs' sound on a real PulseAudio server of the
// test's own while another program (pacat) plays a tone: lowered to the
// percentage asked, back to exactly the volume it had, and put back by the
// next run after a run killed with SIGKILL while it was lowered.
#include "platform/audio/pulseducking.h"
#include "support/pulseserver.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace vocalia;

namespace {

constexpr quint32 StartVolume = 52000; // about 79 %, not the default, so a reset shows

} // namespace

class TestPulseDucking : public QObject
{
    Q_OBJECT
private:
    PulseServer m_server;
    QProcess m_tone;
    QTemporaryDir m_dir;
    int m_stream = -1;

    QString noteFile() const { return m_dir.filePath(QStringLiteral("lowered-streams")); }
    QList<quint32> toneVolume() const { return m_server.streamVolumes().value(m_stream); }
    static QList<quint32> both(quint32 v) { return {v, v}; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        // Another program plays a tone.
        m_server.playTone(m_tone, m_dir.path());
        QVERIFY(m_tone.state() == QProcess::Running);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.streamVolumes().size() == 1, 20000);
        m_stream = m_server.streamVolumes().firstKey();
    }
    void cleanupTestCase()
    {
        m_tone.kill();
        m_tone.waitForFinished();
    }
    void init()
    {
        m_server.setStreamVolume(m_stream, StartVolume);
        QTRY_COMPARE(toneVolume(), both(StartVolume));
    }

    void lowersAndPutsBack_data()
    {
        QTest::addColumn<int>("percent");
        QTest::newRow("30 %") << 30;
        QTest::newRow("1 %") << 1;
        QTest::newRow("99 %") << 99;
    }
    void lowersAndPutsBack()
    {
        QFETCH(int, percent);
        PulseDucking ducking(m_server.serverString(), noteFile());
        ducking.lower(percent);
        ducking.waitUntilDone();
        const quint32 lowered = StartVolume * quint32(percent) / 100;
        QCOMPARE(toneVolume(), both(lowered));
        QVERIFY(QFile::exists(noteFile()));
        // Lowered again while lowered: it stays as it is, and goes back to
        // what it had before the first time.
        ducking.lower(percent);
        ducking.waitUntilDone();
        QCOMPARE(toneVolume(), both(lowered));
        ducking.restore();
        ducking.waitUntilDone();
        QCOMPARE(toneVolume(), both(StartVolume));
        QVERIFY(!QFile::exists(noteFile()));
    }

    void putBackWhenGone()
    {
        {
            PulseDucking ducking(m_server.serverString(), noteFile());
            ducking.lower(40);
            ducking.waitUntilDone();
            QCOMPARE(toneVolume(), both(StartVolume * 40 / 100));
        }
        QCOMPARE(toneVolume(), both(StartVolume));
    }

    // Putting back with nothing lowered touches nothing.
    void restoreWithNothingLowered()
    {
        PulseDucking ducking(m_server.serverString(), noteFile());
        ducking.restore();
        ducking.waitUntilDone();
        QCOMPARE(toneVolume(), both(StartVolume));
    }

    void killedRunIsPutBackByTheNext()
    {
        QProcess helper;
        helper.start(QStringLiteral(VOCALIA_DUCKING_HELPER),
                     {QString::fromUtf8(m_server.serverString()), noteFile(), QStringLiteral("25")});
        QVERIFY(helper.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += helper.readAllStandardOutput()).contains("lowered"), 20000);
        QCOMPARE(toneVolume(), both(StartVolume / 4));
        helper.kill(); // SIGKILL: nothing is put back
        QVERIFY(helper.waitForFinished());
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
        QCOMPARE(toneVolume(), both(StartVolume / 4));
        QVERIFY(QFile::exists(noteFile()));

        PulseDucking nextRun(m_server.serverString(), noteFile());
        nextRun.waitUntilDone();
        QCOMPARE(toneVolume(), both(StartVolume));
        QVERIFY(!QFile::exists(noteFile()));
    }

    // A note naming a stream of another owner (the index given again after
    // the lowered stream ended) leaves that stream alone.
    void noteOfAnotherStreamIsIgnored()
    {
        QFile note(noteFile());
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write(QByteArray::number(m_stream) + " 1 6f74686572 1000,1000\n");
        note.close();
        PulseDucking nextRun(m_server.serverString(), noteFile());
        nextRun.waitUntilDone();
        QCOMPARE(toneVolume(), both(StartVolume));
        QVERIFY(!QFile::exists(noteFile()));
    }

    // The connection is kept between pieces of work: after the server went
    // away and came back, the next lowering connects again. (Last: the
    // tone is played anew.)
    void serverRestarted()
    {
        PulseDucking ducking(m_server.serverString(), noteFile());
        const auto lowersAndPutsBack = [&] {
            ducking.lower(50);
            ducking.waitUntilDone();
            QCOMPARE(toneVolume(), both(StartVolume / 2));
            ducking.restore();
            ducking.waitUntilDone();
            QCOMPARE(toneVolume(), both(StartVolume));
        };
        lowersAndPutsBack();

        m_tone.kill();
        m_tone.waitForFinished();
        m_server.stop();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_server.playTone(m_tone, m_dir.path());
        QTRY_VERIFY_WITH_TIMEOUT(m_server.streamVolumes().size() == 1, 20000);
        m_stream = m_server.streamVolumes().firstKey();
        m_server.setStreamVolume(m_stream, StartVolume);
        QTRY_COMPARE(toneVolume(), both(StartVolume));
        lowersAndPutsBack();
    }
};

QTEST_GUILESS_MAIN(TestPulseDucking)
#include "tst_pulseducking.moc"

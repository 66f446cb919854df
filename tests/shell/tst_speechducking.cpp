// The other programs' sound follows the engine: lowered to the "Duck"
// percentage when speech starts, put back when it ends, on Stop and on
// close; never touched while the setting is off.
#include "base/soundducking.h"
#include "support/programrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

namespace {

class FakeDucking : public SoundDucking
{
public:
    void lower(int percent) override { steps << QStringLiteral("lower %1").arg(percent); }
    void restore() override { steps << QStringLiteral("restore"); }
    QStringList steps;
};

} // namespace

class TestSpeechDucking : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsTheSpeech_data()
    {
        QTest::addColumn<QString>("duck");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("off by default") << QString() << QStringList();
        QTest::newRow("0 is off") << "0" << QStringList();
        QTest::newRow("100 lowers nothing") << "100" << QStringList();
        QTest::newRow("not a number") << "half" << QStringList();
        QTest::newRow("30 %") << "30" << QStringList{"lower 30", "restore", "lower 30", "restore"};
    }
    void followsTheSpeech()
    {
        QFETCH(QString, duck);
        QFETCH(QStringList, steps);
        ProgramRig rig;
        if (!duck.isEmpty())
            rig.store.values.insert(QStringLiteral("Duck"), duck);
        FakeDucking ducking;
        rig.program->setSoundDucking(&ducking);
        Program &p = rig.start();
        ducking.steps.clear();
        rig.speech.readsUntilDone = 0; // speaks until finished or stopped
        rig.speech.speakText(QStringLiteral("one"));
        Q_EMIT rig.speech.stateChanged();
        Q_EMIT rig.speech.stateChanged(); // still speaking: lowered once
        rig.speech.finish();
        Q_EMIT rig.speech.stateChanged();
        rig.speech.speakText(QStringLiteral("two"));
        Q_EMIT rig.speech.stateChanged();
        p.stopSpeaking();
        p.stopSpeaking(); // nothing lowered any more
        QCOMPARE(ducking.steps, steps);
    }

    void putBackOnClose()
    {
        ProgramRig rig;
        rig.store.values.insert(QStringLiteral("Duck"), QStringLiteral("20"));
        FakeDucking ducking;
        rig.program->setSoundDucking(&ducking);
        Program &p = rig.start();
        ducking.steps.clear();
        rig.speech.readsUntilDone = 0;
        rig.speech.speakText(QStringLiteral("one"));
        Q_EMIT rig.speech.stateChanged();
        p.beginClose();
        QCOMPARE(ducking.steps, QStringList({"lower 20", "restore"}));
    }

    // A change of the setting holds from the next sentence on.
    void settingReadEachTime()
    {
        ProgramRig rig;
        FakeDucking ducking;
        rig.program->setSoundDucking(&ducking);
        rig.start();
        ducking.steps.clear();
        rig.speech.readsUntilDone = 0;
        rig.speech.speakText(QStringLiteral("one"));
        Q_EMIT rig.speech.stateChanged();
        rig.speech.finish();
        Q_EMIT rig.speech.stateChanged();
        rig.store.values.insert(QStringLiteral("Duck"), QStringLiteral("50"));
        rig.speech.speakText(QStringLiteral("two"));
        Q_EMIT rig.speech.stateChanged();
        QCOMPARE(ducking.steps, QStringList{"lower 50"});
    }
};

QTEST_GUILESS_MAIN(TestSpeechDucking)
#include "tst_speechducking.moc"

// The commands the keys for the whole desktop reach, on stand-ins: the
// stored keys are taken at start, a refused one is said, a chosen key is
// stored only once taken, and Pause reading holds every source until it is
// pressed again.
#include "base/globalkeys.h"
#include "support/programrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

namespace {

// Keys taken as asked, but those listed as another program's.
class FakeGlobalKeys : public GlobalKeys
{
public:
    std::optional<QString> grab(GlobalCommand command, const QString &key) override
    {
        held.remove(command);
        if (takenElsewhere.contains(key))
            return QStringLiteral("The key %1 is already taken by another program; choose another.").arg(key);
        if (!key.isEmpty())
            held.insert(command, key);
        return std::nullopt;
    }
    QString unavailable() const override { return noKeysHere; }
    void press(GlobalCommand command) { pressed(command); }
    void refuseLater(GlobalCommand command, const QString &why) { refused(command, why); }

    QString noKeysHere;
    QHash<GlobalCommand, QString> held;
    QStringList takenElsewhere;
};

} // namespace

class TestGlobalCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedKeysAreTakenAtStart()
    {
        ProgramRig rig;
        FakeGlobalKeys keys;
        keys.takenElsewhere << QStringLiteral("Ctrl+Alt+R");
        rig.store.values.insert(QStringLiteral("GlobalKeyStop"), QStringLiteral("Ctrl+Alt+S"));
        rig.store.values.insert(QStringLiteral("GlobalKeyRepeat"), QStringLiteral("Ctrl+Alt+R"));
        rig.program->setGlobalKeys(&keys);
        rig.start();
        QCOMPARE(keys.held.value(GlobalCommand::Stop), QStringLiteral("Ctrl+Alt+S"));
        QVERIFY(!keys.held.contains(GlobalCommand::Repeat));
        QVERIFY(!keys.held.contains(GlobalCommand::PauseReading));
        QCOMPARE(rig.prompts.texts(),
                 QStringList{"The key Ctrl+Alt+R is already taken by another program; choose another."});
    }

    void noKeysByDefault()
    {
        ProgramRig rig;
        FakeGlobalKeys keys;
        rig.program->setGlobalKeys(&keys);
        rig.start();
        QVERIFY(keys.held.isEmpty());
        QVERIFY(rig.prompts.messages.isEmpty());
    }

    void chosenKeyIsStoredOnceTaken()
    {
        ProgramRig rig;
        Program &p = rig.start();
        QVERIFY(p.chooseGlobalKey(GlobalCommand::Stop, QStringLiteral("Ctrl+Alt+S")));
        QVERIFY(!rig.store.values.contains(QStringLiteral("GlobalKeyStop")));

        FakeGlobalKeys keys;
        keys.takenElsewhere << QStringLiteral("Ctrl+Alt+X");
        p.setGlobalKeys(&keys);
        QCOMPARE(p.chooseGlobalKey(GlobalCommand::Stop, QStringLiteral(" Ctrl+Alt+S ")), std::nullopt);
        QCOMPARE(rig.store.values.value(QStringLiteral("GlobalKeyStop")), QStringLiteral("Ctrl+Alt+S"));
        const std::optional<QString> refused =
            p.chooseGlobalKey(GlobalCommand::Stop, QStringLiteral("Ctrl+Alt+X"));
        QVERIFY(refused && refused->contains(u"another program"));
        QCOMPARE(rig.store.values.value(QStringLiteral("GlobalKeyStop")), QStringLiteral("Ctrl+Alt+S"));
        QCOMPARE(p.chooseGlobalKey(GlobalCommand::Stop, QString()), std::nullopt);
        QCOMPARE(rig.store.values.value(QStringLiteral("GlobalKeyStop")), QString());
        QVERIFY(keys.held.isEmpty());
    }

    // A desktop that answers later: its refusal is said, the key stays stored.
    void laterRefusalIsSaidAndTheKeyKept()
    {
        ProgramRig rig;
        FakeGlobalKeys keys;
        rig.store.values.insert(QStringLiteral("GlobalKeyStop"), QStringLiteral("Ctrl+Alt+S"));
        rig.program->setGlobalKeys(&keys);
        rig.start();
        QVERIFY(rig.prompts.messages.isEmpty());
        keys.refuseLater(GlobalCommand::Stop, QStringLiteral("The desktop did not give the key Ctrl+Alt+S."));
        QCOMPARE(rig.prompts.texts(), QStringList{"The desktop did not give the key Ctrl+Alt+S."});
        QCOMPARE(rig.store.values.value(QStringLiteral("GlobalKeyStop")), QStringLiteral("Ctrl+Alt+S"));
    }

    // A desktop without such keys: choosing one says why and stores nothing;
    // the stored key is neither dropped nor a message at every start.
    void desktopWithoutKeys()
    {
        ProgramRig rig;
        FakeGlobalKeys keys;
        keys.noKeysHere = QStringLiteral("Bind the desktop's own shortcuts to vocalia --stop.");
        rig.store.values.insert(QStringLiteral("GlobalKeyStop"), QStringLiteral("Ctrl+Alt+S"));
        rig.program->setGlobalKeys(&keys);
        Program &p = rig.start();
        QVERIFY(rig.prompts.messages.isEmpty());
        QVERIFY(!p.globalKeysAvailable());
        QCOMPARE(p.globalKeysUnavailable(), keys.noKeysHere);
        QCOMPARE(p.chooseGlobalKey(GlobalCommand::Repeat, QStringLiteral("Ctrl+Alt+R")), keys.noKeysHere);
        QVERIFY(!rig.store.values.contains(QStringLiteral("GlobalKeyRepeat")));
        QCOMPARE(rig.store.values.value(QStringLiteral("GlobalKeyStop")), QStringLiteral("Ctrl+Alt+S"));
    }

    void keysRunTheirCommands()
    {
        ProgramRig rig;
        FakeGlobalKeys keys;
        rig.store.values.insert(QStringLiteral("TB"), QStringLiteral("ClipBoard"));
        rig.program->setGlobalKeys(&keys);
        Program &p = rig.start();
        QSignalSpy paused(&p, &Program::readingPausedChanged);
        rig.clipboard.copy(QStringLiteral("one"));
        p.pollSource();
        keys.press(GlobalCommand::Repeat);
        QCOMPARE(rig.speech.spoken, QStringList({"ONE", "ONE"}));

        keys.press(GlobalCommand::PauseReading);
        QVERIFY(p.readingPaused());
        QCOMPARE(paused.size(), 1);
        QCOMPARE(paused.at(0).at(0).toBool(), true);
        rig.clipboard.copy(QStringLiteral("two"));
        p.pollSource();
        QCOMPARE(rig.speech.spoken, QStringList({"ONE", "ONE", "Reading paused."}));

        keys.press(GlobalCommand::PauseReading);
        QVERIFY(!p.readingPaused());
        QCOMPARE(paused.at(1).at(0).toBool(), false);
        p.pollSource();
        QCOMPARE(rig.speech.spoken,
                 QStringList({"ONE", "ONE", "Reading paused.", "Reading resumed.", "TWO"}));

        rig.speech.calls.clear();
        keys.press(GlobalCommand::Stop);
        QVERIFY(rig.speech.calls.contains(QStringLiteral("stopSpeaking")));
        QVERIFY(p.state().stopRequested);
    }

    // Pausing in the middle of a pass ends it after the message being said.
    void pauseEndsAPass()
    {
        ProgramRig rig;
        FakeGlobalKeys keys;
        rig.store.values.insert(QStringLiteral("TB"), QStringLiteral("Pidgin"));
        const WindowHandle window = rig.desktop.addWindow(QStringLiteral("Pidgin"), QStringLiteral("#test"));
        const WindowHandle room = rig.desktop.addView(window, QStringLiteral("#test"), QString());
        rig.program->setGlobalKeys(&keys);
        Program &p = rig.start();
        p.pollSource();
        // Each message plays for a few looks.
        rig.speech.readsUntilDone = 3;
        rig.desktop.setText(room, QStringLiteral("(01:00:01) bob: one\n(01:00:02) bob: two"));
        p.pollSource();
        // Pause is pressed while the first is said.
        QCOMPARE(rig.speech.spoken, QStringList{"ONE"});
        QVERIFY(p.speechQueue().isSpeaking());
        keys.press(GlobalCommand::PauseReading);
        QVERIFY(rig.drainSpeech());
        QCOMPARE(rig.speech.spoken, QStringList({"ONE", "Reading paused."}));
    }
};

QTEST_GUILESS_MAIN(TestGlobalCommands)
#include "tst_globalcommands.moc"

// End to end: a message typed into a client's window on the in-memory
// desktop is found by the poll and heard, through the real espeak-ng, in
// the voice stored for its sender.
#include "support/audiomeasure.h"
#include "support/speechwait.h"

#include "platform/engines/espeakspeech.h"
#include "platform/qteventpump.h"
#include "shell/program.h"
#include "support/chatclients.h"
#include "support/fakespeakoutview.h"
#include "support/memoryclipboard.h"
#include "support/memorysettingsstore.h"
#include "support/memorysink.h"
#include "support/scriptedprompts.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

namespace {

// What the engine makes of a text in a given voice, speed and pitch.
std::vector<int16_t> synthesise(const QString &text, int voice, int speed, int pitch)
{
    auto sink = std::make_shared<MemorySink>();
    EspeakSpeech speech(sink);
    speech.selectVoice(voice);
    speech.setSpeechSpeed(speed);
    speech.setSpeechPitch(pitch);
    if (speech.speakText(text))
        waitWhileSpeaking(speech);
    return sink->samples();
}

} // namespace

class TestMonitorEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void messageIsHeardInTheSendersStoredVoice()
    {
        auto sink = std::make_shared<MemorySink>();
        EspeakSpeech speech(sink);
        QVERIFY(speech.voiceCount() >= 2);
        MemorySettingsStore store;
        QtEventPump pump;
        ScriptedPrompts prompts;
        RunState viewState;
        FakeSpeakOutView view(viewState);
        MemoryDesktop desktop;
        MemoryClipboard clipboard;
        QTemporaryDir dictionaries;
        ChatClients clients(desktop);
        clients.openAolBuddyList(QStringLiteral("me2"), {"Bob", "Ann"});

        // Bob speaks high and fast in the second voice; the engine's current
        // voice is another one.
        const int bobVoice = speech.findBestVoice(QStringLiteral("0")) == 2 ? 3 : 2;
        const QString bobVoiceName = speech.voiceNameAt(bobVoice);
        store.values.insert(QStringLiteral("TB"), QStringLiteral("AOL IM"));
        store.values.insert(QStringLiteral("BuddyVoice^A^Bob"), QStringLiteral("220/95/") + bobVoiceName);

        Program program(store, speech, pump, prompts, view, Desktop{desktop, desktop, clipboard},
                        dictionaries.path());
        program.loadSettings();
        // The source is chosen once the greeting has been said.
        QTRY_VERIFY_WITH_TIMEOUT(program.speechQueue().isIdle(), 30000);
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.texts().join(u'\n')));
        QCOMPARE(program.sourceName(), QStringLiteral("AOL IM"));
        const int otherVoice = speech.currentVoice();
        const int otherSpeed = speech.speechSpeed();
        const int otherPitch = speech.speechPitch();
        QVERIFY(otherVoice != bobVoice);

        Conversation window = clients.open(ClientKind::AolIm, QStringLiteral("Bob"));
        clients.say(window, QStringLiteral("Bob"), QStringLiteral("hello"));
        program.pollSource();
        QTRY_VERIFY_WITH_TIMEOUT(program.speechQueue().isIdle(), 30000);
        waitWhileSpeaking(speech);
        sink->clear();

        clients.say(window, QStringLiteral("Bob"), QStringLiteral("the <B>quick</B> brown fox"));
        program.pollSource();
        QCOMPARE(program.state().lastSpokenText, QStringLiteral("THE QUICK BROWN FOX"));
        waitWhileSpeaking(speech);
        const std::vector<int16_t> heard = sink->samples();
        QVERIFY(audiomeasure::rms(heard) > 100);

        const std::vector<int16_t> inBobsVoice =
            synthesise(QStringLiteral("THE QUICK BROWN FOX"), bobVoice, 220, 95);
        const std::vector<int16_t> inTheOtherVoice =
            synthesise(QStringLiteral("THE QUICK BROWN FOX"), otherVoice, otherSpeed, otherPitch);
        // The engine carries a little state from one text to the next, so
        // the samples are compared by length and pitch, not one by one.
        const int rate = sink->sampleRate();
        const auto closeness = [](double a, double b) { return std::abs(a - b) / std::max(a, b); };
        const double heardLength = double(heard.size());
        QVERIFY(closeness(heardLength, double(inBobsVoice.size())) < 0.02);
        QVERIFY(closeness(heardLength, double(inTheOtherVoice.size())) > 0.08);
        const double heardPitch = audiomeasure::medianPitchHz(heard, rate);
        const double bobsPitch = audiomeasure::medianPitchHz(inBobsVoice, rate);
        const double otherPitchHz = audiomeasure::medianPitchHz(inTheOtherVoice, rate);
        QVERIFY2(std::abs(heardPitch - bobsPitch) < std::abs(heardPitch - otherPitchHz) / 4,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(heardPitch).arg(bobsPitch).arg(otherPitchHz)));

        // Nothing new, nothing heard.
        sink->clear();
        program.pollSource();
        waitWhileSpeaking(speech);
        QCOMPARE(sink->sampleCount(), size_t{0});
    }
};

QTEST_GUILESS_MAIN(TestMonitorEndToEnd)
#include "tst_monitorendtoend.moc"

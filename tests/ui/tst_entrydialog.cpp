// The entry dialog's speaker: what it speaks, and that it waits for speech
// to end.
#include "dictionaryeditorrig.h"
#include "platform/engines/espeakspeech.h"
#include "support/memorysink.h"

#include <QToolButton>

using namespace vocalia;
using namespace vocalia::test;

class TestEntryDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void speakerSpeaksTheBoxUnchanged();
    void speakerWaitsForTheRealEngine();
};

void TestEntryDialog::speakerSpeaksTheBoxUnchanged()
{
    Editor e;
    DictionaryEditor &form = e.open();
    std::vector<test::RecordingSpeech *> made;
    EntryDialog dialog(
        [&made] {
            auto speech = std::make_unique<test::RecordingSpeech>();
            speech->readsUntilDone = 1;
            made.push_back(speech.get());
            return speech;
        },
        &form);
    // Before either box had the focus: nothing is spoken.
    dialog.speakCurrentBox();
    QVERIFY(dialog.currentBox() == nullptr);
    QVERIFY(made.empty() || made.front()->spoken.isEmpty());

    dialog.translationBox()->setText(QStringLiteral("lol :-) <b>"));
    QCOMPARE(dialog.currentBox(), dialog.translationBox());
    QTest::mouseClick(dialog.speakButton(), Qt::LeftButton);
    QCOMPARE(made.size(), size_t(1));
    QCOMPARE(made.front()->spoken, QStringList{QStringLiteral("lol :-) <b>")});
}

void TestEntryDialog::speakerWaitsForTheRealEngine()
{
    Editor e;
    DictionaryEditor &form = e.open();
    auto sink = std::make_shared<MemorySink>();
    SpeechControl *engine = nullptr;
    EntryDialog dialog(
        [&sink, &engine] {
            auto speech = std::make_unique<EspeakSpeech>(sink);
            engine = speech.get();
            return speech;
        },
        &form);
    dialog.wordBox()->setText(QStringLiteral("hello"));
    dialog.speakCurrentBox();
    QVERIFY(engine);
    // The click returned once the speech had ended.
    QCOMPARE(engine->speakingState(), int(SpeechControl::Idle));
    QVERIFY(sink->sampleCount() > 1000);
}

QTEST_MAIN(TestEntryDialog)
#include "tst_entrydialog.moc"

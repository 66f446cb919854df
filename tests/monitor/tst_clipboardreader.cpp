// The clipboard as a source: each copied text spoken once, as it was copied.
#include "monitor/windowreader.h"
#include "readerrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

class TestClipboardReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The clipboard

    void clipboardCopiedTwiceIsSpokenOnce()
    {
        ProgramRig rig;
        Program &p = rig.start();
        QCOMPARE(p.sourceName(), QStringLiteral("ClipBoard"));
        rig.clipboard.heldText = QStringLiteral("hello 23/f/ny");
        p.pollSource();
        rig.clipboard.heldText = QStringLiteral("hello 23/f/ny");
        p.pollSource();
        rig.clipboard.heldText = QStringLiteral("<b>bye</b>");
        p.pollSource();
        // No markup stripping and no trimming on this path.
        QCOMPARE(rig.speech.spoken, QStringList({"HELLO 23 YEAR OLD FEMALE FROM NEW YORK", "<B>BYE</B>"}));
    }

    void clipboardWithoutTextSpeaksNothing()
    {
        ProgramRig rig;
        Program &p = rig.start();
        rig.clipboard.heldText.clear();
        p.pollSource();
        p.pollSource();
        QVERIFY(rig.speech.spoken.isEmpty());
    }

    void mutedClipboardCountsTheTextAsSeen()
    {
        ProgramRig rig;
        Program &p = rig.start();
        p.toggleMute();
        rig.clipboard.heldText = QStringLiteral("while muted");
        p.pollSource();
        p.toggleMute();
        p.pollSource();
        QVERIFY(rig.speech.spoken.isEmpty());
        rig.clipboard.heldText = QStringLiteral("after");
        p.pollSource();
        QCOMPARE(rig.speech.spoken, QStringList{"AFTER"});
    }

    void clipboardIgnoresAPendingStop()
    {
        ProgramRig rig;
        Program &p = rig.start();
        p.stopSpeaking();
        rig.clipboard.heldText = QStringLiteral("still spoken");
        p.pollSource();
        QCOMPARE(rig.speech.spoken, QStringList{"STILL SPOKEN"});
    }

    void clipboardOfTenMegabytesIsSpokenOnce()
    {
        ProgramRig rig;
        Program &p = rig.start();
        QString big;
        big.reserve(10 * 1024 * 1024);
        while (big.size() < 10 * 1024 * 1024)
            big += QStringLiteral("brb 23/m/ca lol ");
        rig.clipboard.heldText = big;
        p.pollSource();
        p.pollSource();
        QCOMPARE(rig.speech.spoken.size(), 1);
        QVERIFY(rig.speech.spoken[0].startsWith(QStringLiteral("BRB 23 YEAR OLD MALE FROM CALIFORNIA LOL")));
    }
};

QTEST_MAIN(TestClipboardReader)
#include "tst_clipboardreader.moc"

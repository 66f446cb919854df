// The clipboard: read as one row named as the source, its voice stored
// under "B".
#include "sources/clipboard/clipboardsource.h"

#include <QtTest>

using namespace vocalia;

class TestClipBoardSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void descriptor()
    {
        const SourceDescriptor &s = ClipBoardSource;
        QCOMPARE(s.caption, u"ClipBoard");
        QCOMPARE(s.letter, u"B");
        QCOMPARE(s.reading, Reading::ClipBoard);
        QCOMPARE(s.buddies, BuddyListFill::ClipBoardRow);
        QCOMPARE(s.fillTag, u"wClipBoard");
        // The row carries the source's name twice and the source's picture.
        QCOMPARE(s.row.name, s.caption);
        QCOMPARE(s.row.subText, s.caption);
        QCOMPARE(s.senderPicture, s.picture);
        QVERIFY(!s.windows && !s.views && s.controls.empty());
    }
};

QTEST_GUILESS_MAIN(TestClipBoardSource)
#include "tst_clipboardsource.moc"

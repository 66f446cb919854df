// A window placed at a corner, as the window manager reports it on its way:
// the corner stored and the one move that puts the frame there.
#include "shell/framecorner.h"

#include <QtTest>

using namespace vocalia;

using Readings = QList<std::pair<QPoint, QPoint>>; // inside, frame

namespace {

const QPoint Corner(200, 200);

} // namespace

class TestFrameCorner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsTheWindowManager_data()
    {
        QTest::addColumn<bool>("placed");
        QTest::addColumn<Readings>("readings");
        QTest::addColumn<QList<QPoint>>("moves");
        QTest::addColumn<QPoint>("stored");  // after the last reading
        const QPoint p = Corner, off(1, 20); // the frame's border and title bar
        QTest::newRow("not framed yet") << true << Readings{{p, p}} << QList<QPoint>() << p;
        QTest::newRow("corner taken for the inside's")
            << true << Readings{{p, p}, {p, p - off}} << QList<QPoint>{p} << p;
        QTest::newRow("the move answered")
            << true << Readings{{p, p - off}, {p + off, p}} << QList<QPoint>{p} << p;
        QTest::newRow("a report from before the answer")
            << true << Readings{{p, p - off}, {p, p - off}, {p, p - off}} << QList<QPoint>{p} << p;
        QTest::newRow("frame put at the corner") << true << Readings{{p + off, p}} << QList<QPoint>() << p;
        QTest::newRow("moved by the user afterwards")
            << true << Readings{{p + off, p}, {QPoint(401, 420), QPoint(400, 400)}} << QList<QPoint>()
            << QPoint(400, 400);
        QTest::newRow("inside moved onto the corner afterwards")
            << true << Readings{{p + off, p}, {p, p - off}} << QList<QPoint>() << p - off;
        QTest::newRow("put elsewhere by the window manager")
            << true << Readings{{QPoint(51, 70), QPoint(50, 50)}} << QList<QPoint>() << QPoint(50, 50);
        QTest::newRow("never placed") << false << Readings{{p, p - off}} << QList<QPoint>() << p - off;
    }
    void followsTheWindowManager()
    {
        QFETCH(bool, placed);
        QFETCH(Readings, readings);
        QFETCH(QList<QPoint>, moves);
        QFETCH(QPoint, stored);
        FrameCorner corner;
        if (placed)
            corner.place(Corner);
        QList<QPoint> asked;
        FrameCorner::Reading last;
        for (const auto &[inside, frame] : readings) {
            last = {inside, frame};
            if (const auto move = corner.takeIn(last))
                asked << *move;
        }
        QCOMPARE(asked, moves);
        QCOMPARE(corner.frameCorner(last), stored);
    }

    // A window placed anew is owed its new corner, also after the last one
    // settled.
    void placingAgainStartsAfresh()
    {
        FrameCorner corner;
        corner.place(Corner);
        QCOMPARE(corner.takeIn({Corner, Corner - QPoint(1, 20)}), std::optional<QPoint>(Corner));
        QCOMPARE(corner.takeIn({Corner + QPoint(1, 20), Corner}), std::nullopt);
        const QPoint next(300, 310);
        corner.place(next);
        const FrameCorner::Reading misread{next, next - QPoint(1, 20)};
        QCOMPARE(corner.frameCorner(misread), next);
        QCOMPARE(corner.takeIn(misread), std::optional<QPoint>(next));
    }
};

QTEST_GUILESS_MAIN(TestFrameCorner)
#include "tst_framecorner.moc"

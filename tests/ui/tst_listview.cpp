#include "buddies/currentsource.h"
#include "buddies/picklistmodel.h"
#include "sources/aolim/aolimsource.h"
#include "sources/clipboard/clipboardsource.h"
#include "sources/konversation/konversationsource.h"
#include "sources/msn/msnsource.h"
#include "sources/notifications/notificationssource.h"
#include "sources/pidgin/pidginsource.h"
#include "support/programrig.h"
#include "ui/artwork.h"
#include "ui/listview.h"
#include "ui/voicepanel.h"

#include <QHash>
#include <QSignalSpy>
#include <QTest>

using namespace vocalia;

namespace {

// The numbers a buddy list row can carry, each with a picture of its own.
const QList<int> RowPictures = {AolImSource.senderPicture,        MsnSource.senderPicture,
                                ClipBoardSource.picture,          PidginSource.senderPicture,
                                KonversationSource.senderPicture, NotificationsSource.senderPicture};

// The picture at size, for a screen of the usual density.
QImage drawn(const QIcon &icon, QSize size = {16, 16})
{
    return icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage drawnDecoration(const QAbstractItemModel &rows, int row)
{
    return drawn(rows.index(row, 0).data(Qt::DecorationRole).value<QIcon>());
}

// The colour most of the picture's opaque pixels have: its fill.
QRgb mainColour(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 255)
                ++counts[image.pixel(x, y)];
        }
    }
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(most))
            most = it.key();
    }
    return most;
}

// Where the colour is within r of the image: the columns it was found in.
QList<int> columnsWith(const QImage &image, const QRect &r, QRgb colour)
{
    QList<int> columns;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                columns << x;
        }
    }
    return columns;
}

} // namespace

class TestListView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyRowPictureIsDrawnAndDiffers()
    {
        QList<QImage> images;
        for (const int picture : RowPictures) {
            const QImage image = drawn(buddyIcon(picture));
            QVERIFY2(mainColour(image) != 0, qPrintable(QString::number(picture)));
            QVERIFY2(!images.contains(image), qPrintable(QString::number(picture)));
            images << image;
        }
    }

    // A number without a picture: the source button's, none, out of range.
    void numbersWithoutPicture_data()
    {
        QTest::addColumn<int>("picture");
        QTest::newRow("none") << -1;
        QTest::newRow("zero") << 0;
        QTest::newRow("a source's picture") << int(AolImSource.picture);
        QTest::newRow("past the last") << NotificationsSource.senderPicture + 1;
    }
    void numbersWithoutPicture()
    {
        QFETCH(int, picture);
        QVERIFY(buddyIcon(picture).isNull());
        PickListModel list;
        list.append(QStringLiteral("Alice"), QString(), picture);
        ListView view(list);
        QVERIFY(!view.model()->index(0, 0).data(Qt::DecorationRole).isValid());
        QCOMPARE(view.model()->index(0, 0).data().toString(), QStringLiteral("Alice"));
    }

    // Drawn for the screen's own pixels: at twice the density the picture
    // is the one drawn twice as large, not a small one blown up. The
    // toolbar's pictures are drawn the same way.
    void sharpAtTheDisplayScale_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
        QTest::newRow("3") << 3.0;
    }
    void sharpAtTheDisplayScale()
    {
        QFETCH(qreal, scale);
        QList<QIcon> icons;
        for (const int picture : RowPictures)
            icons << buddyIcon(picture);
        for (const ToolbarPicture picture :
             {ToolbarPicture::Sources, ToolbarPicture::Stop, ToolbarPicture::Weather})
            icons << toolbarIcon(picture);
        for (const QIcon &icon : icons) {
            const QPixmap dense = icon.pixmap(QSize(16, 16), scale);
            QCOMPARE(dense.devicePixelRatio(), scale);
            const QSize pixels = QSize(16, 16) * scale;
            QCOMPARE(dense.size(), pixels);
            QImage densePixels = dense.toImage().convertToFormat(QImage::Format_ARGB32);
            densePixels.setDevicePixelRatio(1.0);
            QCOMPARE(densePixels, drawn(icon, pixels));
        }
    }

    void rowDecorationIsItsPicture()
    {
        PickListModel list;
        for (const int picture : RowPictures)
            list.append(QStringLiteral("sender %1").arg(picture), QString(), picture);
        list.append(QStringLiteral("no picture"));
        ListView view(list);
        for (int row = 0; row < RowPictures.size(); ++row)
            QCOMPARE(drawnDecoration(*view.model(), row), drawn(buddyIcon(RowPictures[row])));
        QVERIFY(!view.model()->index(RowPictures.size(), 0).data(Qt::DecorationRole).isValid());
    }

    // The picture is painted at the start of its row, small: no taller than
    // the name, and its row no more than the style's gap of two pixels
    // taller than a row of text alone.
    void pictureShownBesideTheName()
    {
        PickListModel list;
        list.append(QStringLiteral("Alice"), QString(), MsnSource.senderPicture);
        list.append(QStringLiteral("Bob"));
        ListView view(list);
        view.resize(200, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QImage shown = view.viewport()->grab().toImage();
        const QRgb fill = mainColour(drawn(buddyIcon(MsnSource.senderPicture)));
        const QRect alice = view.visualRect(view.model()->index(0, 0));
        const QList<int> columns = columnsWith(shown, alice, fill);
        QVERIFY(columns.size() >= 10);
        for (const int x : columns)
            QVERIFY(x < alice.left() + alice.height() * 2);
        QVERIFY(columnsWith(shown, view.visualRect(view.model()->index(1, 0)), fill).isEmpty());

        PickListModel textOnly;
        textOnly.append(QStringLiteral("Alice"));
        ListView plain(textOnly);
        QVERIFY(view.iconSize().height() <= view.fontMetrics().height());
        QVERIFY(view.sizeHintForRow(0) <= plain.sizeHintForRow(0) + 2);
    }

    // Picks and the current row still pass between the list and the view.
    void picksReachTheList()
    {
        PickListModel list;
        list.append(QStringLiteral("Alice"), QString(), AolImSource.senderPicture);
        list.append(QStringLiteral("Bob"), QString(), AolImSource.senderPicture);
        ListView view(list);
        QSignalSpy picked(&list, &PickListModel::picked);
        list.setCurrentIndex(1);
        QCOMPARE(view.currentIndex().row(), 1);
        QVERIFY(picked.isEmpty());

        view.resize(200, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          view.visualRect(view.model()->index(0, 0)).center());
        QCOMPARE(list.currentIndex(), 0);
        QCOMPARE(picked.size(), 1);
    }

    // The main window's buddy list: the clipboard's row and senders met
    // from each source show their source's picture.
    void buddyListShowsSendersPictures()
    {
        test::ProgramRig rig;
        Program &program = rig.start();
        program.chooseSource(ClipBoardSource.caption.toString());
        const QList<std::pair<QString, int>> senders = {
            {QStringLiteral("Alice"), AolImSource.senderPicture},
            {QStringLiteral("Bob"), MsnSource.senderPicture},
            {QStringLiteral("Carol"), PidginSource.senderPicture},
            {QStringLiteral("Dave"), KonversationSource.senderPicture},
            {QStringLiteral("Erin"), NotificationsSource.senderPicture}};
        for (const auto &[sender, picture] : senders)
            program.voices().addSender(sender, picture);

        VoicePanel panel(program);
        auto *buddies = panel.findChild<QListView *>(QStringLiteral("lstBuddies"));
        QVERIFY(buddies);
        QCOMPARE(buddies->model()->rowCount(), 1 + senders.size());
        QCOMPARE(buddies->model()->index(0, 0).data().toString(), QStringLiteral("ClipBoard"));
        QCOMPARE(drawnDecoration(*buddies->model(), 0), drawn(buddyIcon(ClipBoardSource.picture)));
        for (int i = 0; i < senders.size(); ++i) {
            QCOMPARE(buddies->model()->index(i + 1, 0).data().toString(), senders[i].first);
            QCOMPARE(drawnDecoration(*buddies->model(), i + 1), drawn(buddyIcon(senders[i].second)));
        }
    }
};

QTEST_MAIN(TestListView)
#include "tst_listview.moc"

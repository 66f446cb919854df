#include "base/datafolder.h"
#include "base/makersite.h"
#include "shell/mainlayout.h"

#include <QtTest>

#include <limits>

using namespace vocalia;

class TestMainLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void columnsFollowTheWidth_data()
    {
        QTest::addColumn<double>("W");
        QTest::addColumn<double>("buddyWidth");
        QTest::addColumn<double>("voiceLeft");
        QTest::addColumn<double>("voiceWidth");
        QTest::addColumn<double>("sliderWidth");
        QTest::addColumn<double>("pitchLabelLeft");
        // buddy column 35 %, voice column the rest less 250, sliders 0.33 of it
        QTest::newRow("design width 9000") << 9000.0 << 3150.0 << 3250.0 << 5600.0 << 1848.0 << 6050.0;
        QTest::newRow("minimum 7000") << 7000.0 << 2450.0 << 2550.0 << 4300.0 << 1419.0 << 4700.0;
        QTest::newRow("wide 20000") << 20000.0 << 7000.0 << 7100.0 << 12750.0 << 4207.5 << 13475.0;
    }
    void columnsFollowTheWidth()
    {
        QFETCH(double, W);
        QFETCH(double, buddyWidth);
        QFETCH(double, voiceLeft);
        QFETCH(double, voiceWidth);
        QFETCH(double, sliderWidth);
        QFETCH(double, pitchLabelLeft);
        const MainLayout l = layOutMainWindow(W, 6045);
        QVERIFY(!l.snapped);
        QCOMPARE(l.buddiesHeader.width(), buddyWidth);
        QCOMPARE(l.buddyList.width(), buddyWidth);
        QCOMPARE(l.voiceHeader.left(), voiceLeft);
        QCOMPARE(l.voiceList.left(), voiceLeft);
        QCOMPARE(l.voiceHeader.width(), voiceWidth);
        QCOMPARE(l.voiceList.width(), voiceWidth);
        QCOMPARE(l.speedSlider.width(), sliderWidth);
        QCOMPARE(l.pitchSlider.width(), sliderWidth);
        QCOMPARE(l.speedLabel.left(), voiceLeft);
        QCOMPARE(l.speedSlider.left(), voiceLeft + 495 + 100);
        QCOMPARE(l.pitchLabel.left(), pitchLabelLeft);
        QCOMPARE(l.pitchSlider.left(), pitchLabelLeft + 495 + 100);
    }

    void rowsFollowTheHeight_data()
    {
        QTest::addColumn<double>("H");
        QTest::addColumn<double>("statusBar");
        QTest::addColumn<double>("toolbar");
        QTest::addColumn<double>("buddyHeight");
        QTest::addColumn<double>("slidersTop");
        QTest::newRow("design 6045") << 6045.0 << 252.0 << 570.0 << 4073.0 << 960.0 + 3573 + 50;
        QTest::newRow("minimum 4470") << 4470.0 << 252.0 << 570.0 << 2498.0 << 960.0 + 1998 + 50;
        QTest::newRow("taller toolbar") << 6045.0 << 252.0 << 720.0 << 3923.0 << 960.0 + 3423 + 50;
    }
    void rowsFollowTheHeight()
    {
        QFETCH(double, H);
        QFETCH(double, statusBar);
        QFETCH(double, toolbar);
        QFETCH(double, buddyHeight);
        QFETCH(double, slidersTop);
        const MainLayout l = layOutMainWindow(9000, H, statusBar, toolbar);
        QCOMPARE(l.buddyList.top(), 960.0);
        QCOMPARE(l.buddyList.height(), buddyHeight);
        QCOMPARE(l.voiceList.height(), buddyHeight - 500);
        QCOMPARE(l.speedLabel.top(), slidersTop);
        QCOMPARE(l.pitchLabel.top(), slidersTop);
        QCOMPARE(l.speedSlider.top(), slidersTop);
        QCOMPARE(l.pitchSlider.top(), slidersTop);
        QCOMPARE(l.speedSlider.height(), 500.0);
        QCOMPARE(l.pitchSlider.height(), 500.0);
        // Labels keep their design places and sizes.
        QCOMPARE(l.buddiesHeader.top(), 720.0);
        QCOMPARE(l.buddiesHeader.height(), 255.0);
        QCOMPARE(l.speedLabel.size(), QSizeF(495, 255));
    }

    void tooSmallSnapsBack_data()
    {
        QTest::addColumn<double>("W");
        QTest::addColumn<double>("H");
        QTest::addColumn<bool>("snapped");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("both too small") << 3000.0 << 2000.0 << true << 7000.0 << 4470.0;
        QTest::newRow("narrow only") << 6999.0 << 6045.0 << true << 7000.0 << 6045.0;
        QTest::newRow("low only") << 9000.0 << 4469.0 << true << 9000.0 << 4470.0;
        QTest::newRow("exactly the minimum") << 7000.0 << 4470.0 << false << 7000.0 << 4470.0;
        QTest::newRow("negative") << -500.0 << -1.0 << true << 7000.0 << 4470.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN()
                                      << std::numeric_limits<double>::infinity() << true << 7000.0 << 4470.0;
    }
    void tooSmallSnapsBack()
    {
        QFETCH(double, W);
        QFETCH(double, H);
        QFETCH(bool, snapped);
        QFETCH(double, width);
        QFETCH(double, height);
        const MainLayout l = layOutMainWindow(W, H);
        QCOMPARE(l.snapped, snapped);
        QCOMPARE(l.width, width);
        QCOMPARE(l.height, height);
        // Laid out for the size it snaps to: nothing has a size below zero.
        for (const QRectF &r : {l.buddyList, l.voiceList, l.speedSlider, l.pitchSlider, l.voiceHeader})
            QVERIFY(r.width() > 0 && r.height() > 0);
    }

    void trayFollowsTheSetting_data()
    {
        QTest::addColumn<QString>("tray");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<int>("step");
        QTest::newRow("minimised to the tray") << "1" << true << true << int(TrayStep::ShowIconAndHide);
        QTest::newRow("restored removes the icon") << "1" << false << true << int(TrayStep::RemoveIcon);
        QTest::newRow("tray off stays on the task bar") << "0" << true << true << int(TrayStep::LeaveAlone);
        QTest::newRow("tray off, restored") << "0" << false << true << int(TrayStep::LeaveAlone);
        QTest::newRow("odd setting counts as off") << "True" << true << true << int(TrayStep::LeaveAlone);
        QTest::newRow("no tray on this desktop") << "1" << true << false << int(TrayStep::LeaveAlone);
    }
    void trayFollowsTheSetting()
    {
        QFETCH(QString, tray);
        QFETCH(bool, minimized);
        QFETCH(bool, trayAvailable);
        QFETCH(int, step);
        QCOMPARE(int(trayStepFor(tray, minimized, trayAvailable)), step);
    }

    void twipsScaleWithTheScreen_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("twipsPerPixel");
        QTest::newRow("96 dpi") << 96.0 << 15.0;
        QTest::newRow("144 dpi") << 144.0 << 10.0;
        QTest::newRow("192 dpi") << 192.0 << 7.5;
        QTest::newRow("no answer from the screen") << 0.0 << 15.0;
    }
    void twipsScaleWithTheScreen()
    {
        QFETCH(double, dpi);
        QFETCH(double, twipsPerPixel);
        QCOMPARE(vocalia::twipsPerPixel(dpi), twipsPerPixel);
        QCOMPARE(twipsToPixels(QRectF(3250, 960, 5600, 3573), twipsPerPixel),
                 QRect(qRound(3250 / twipsPerPixel), qRound(960 / twipsPerPixel),
                       qRound(5600 / twipsPerPixel), qRound(3573 / twipsPerPixel)));
    }

    void makerPages_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("page");
        QTest::newRow("web support") << "https://www.example.org"
                                     << "/mailform.htm"
                                     << "https://www.example.org/mailform.htm";
        QTest::newRow("web demo keeps its query") << "https://www.example.org"
                                                  << "/demo.asp?P=VOC38"
                                                  << "https://www.example.org/demo.asp?P=VOC38";
        QTest::newRow("local demo is a page") << "file:///opt/vocalia/site"
                                              << "/demo.asp?P=VOC38"
                                              << "file:///opt/vocalia/site/demo.htm";
        QTest::newRow("local about is a page") << "file:///opt/vocalia/site"
                                               << "/about.asp?P=VOC38"
                                               << "file:///opt/vocalia/site/about.htm";
        QTest::newRow("local voices") << "file:///opt/vocalia/site"
                                      << "/tts.htm"
                                      << "file:///opt/vocalia/site/tts.htm";
    }
    void makerPages()
    {
        QFETCH(QString, site);
        QFETCH(QString, path);
        QFETCH(QString, page);
        QCOMPARE(makerPage(site, path), page);
    }

    void makerSiteDefaultsToThePagesBesideTheProgram_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("hostName");
        QTest::newRow("empty") << ""
                               << "file:///opt/vocalia/bin/site"
                               << "/opt/vocalia/bin/site";
        QTest::newRow("blank") << "  "
                               << "file:///opt/vocalia/bin/site"
                               << "/opt/vocalia/bin/site";
        QTest::newRow("web site") << "https://www.example.org/"
                                  << "https://www.example.org"
                                  << "www.example.org";
        QTest::newRow("folder with blanks") << "file:///home/a%20b/site"
                                            << "file:///home/a%20b/site"
                                            << "/home/a b/site";
    }
    void makerSiteDefaultsToThePagesBesideTheProgram()
    {
        QFETCH(QString, configured);
        QFETCH(QString, site);
        QFETCH(QString, hostName);
        const QString made = makerSiteFor(configured, QStringLiteral("/opt/vocalia/bin"));
        QCOMPARE(made, site);
        QCOMPARE(makerSiteHostName(made), hostName);
        QVERIFY(!makerSiteHostName(made).isEmpty());
    }

    // Installed, the shipped files are in share/vocalia beside bin/; in the
    // build tree they lie beside the program.
    void shippedFilesAreFoundInstalledAndInTheBuildTree()
    {
        QTemporaryDir root;
        const QDir top(root.path());
        QVERIFY(top.mkpath(QStringLiteral("usr/bin")));
        const QString bin = top.filePath(QStringLiteral("usr/bin"));
        QCOMPARE(shippedDataFolderFor(bin), QDir(bin).absolutePath());

        QVERIFY(top.mkpath(QStringLiteral("usr/share/vocalia/site")));
        QCOMPARE(shippedDataFolderFor(bin), top.filePath(QStringLiteral("usr/share/vocalia")));
        QCOMPARE(makerSiteFor(QString(), shippedDataFolderFor(bin)),
                 QUrl::fromLocalFile(top.filePath(QStringLiteral("usr/share/vocalia/site"))).toString());
    }
};

QTEST_APPLESS_MAIN(TestMainLayout)
#include "tst_mainlayout.moc"

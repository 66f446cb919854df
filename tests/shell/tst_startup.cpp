#include "base/versionrecord.h"
#include "shell/placement.h"
#include "support/memorysettingsstore.h"

#include <QtTest>

using namespace vocalia;

Q_DECLARE_METATYPE(vocalia::Placement)
using Stored = QMap<QString, QString>;

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void versionNames_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("richEdit");
        QTest::newRow("NT 3") << 3 << 51 << 2 << "Windows NT 3.x"
                              << "RichEdit20A";
        QTest::newRow("3.1") << 3 << 10 << 0 << "Windows 3.x"
                             << "RichEdit20A";
        QTest::newRow("NT 4") << 4 << 0 << 2 << "Windows NT 4.0"
                              << "RichEdit20W";
        QTest::newRow("95") << 4 << 0 << 1 << "Windows 95"
                            << "RichEdit20A";
        QTest::newRow("98") << 4 << 10 << 1 << "Windows 98"
                            << "RichEdit20A";
        QTest::newRow("Me") << 4 << 90 << 1 << "Windows 98"
                            << "RichEdit20A";
        QTest::newRow("2000") << 5 << 0 << 2 << "Windows 2000"
                              << "RichEdit20W";
        QTest::newRow("XP") << 5 << 1 << 2 << "Windows 2000"
                            << "RichEdit20W";
        QTest::newRow("later") << 6 << 0 << 2 << "Unknown Windows Version"
                               << "RichEdit20A";
    }
    void versionNames()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, kind);
        const QString name = windowsVersionName(VersionRecord{major, minor, kind});
        QTEST(name, "name");
        QTEST(richEditClassFor(name), "richEdit");
    }

    void placement_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<Placement>("expected");
        // Screen 19200 x 14400 twips; the window before placing is 300,300 4800x3600.
        QTest::newRow("first run centres 1000 x 1000") << Stored{} << Placement{9100, 6700, 1000, 1000};
        QTest::newRow("stored placement")
            << Stored{{"Top", "150"}, {"Left", "300"}, {"Width", "7000"}, {"Height", "4470"}}
            << Placement{300, 150, 7000, 4470};
        QTest::newRow("top above the screen")
            << Stored{{"Top", "-200"}, {"Left", "10"}} << Placement{10, 7200, 1000, 1000};
        QTest::newRow("top below the screen")
            << Stored{{"Top", "20000"}, {"Left", "10"}} << Placement{10, 7200, 1000, 1000};
        QTest::newRow("left beyond both sides")
            << Stored{{"Top", "0"}, {"Left", "-1"}} << Placement{9600, 0, 1000, 1000};
        QTest::newRow("left past the width")
            << Stored{{"Top", "0"}, {"Left", "19201"}} << Placement{9600, 0, 1000, 1000};
        QTest::newRow("corner on the edge stays")
            << Stored{{"Top", "14400"}, {"Left", "19200"}} << Placement{19200, 14400, 1000, 1000};
        QTest::newRow("not numbers leave the window as it was")
            << Stored{{"Top", "x"}, {"Left", ""}, {"Width", "wide"}, {"Height", "1e999"}}
            << Placement{300, 300, 4800, 3600};
        QTest::newRow("fractions as single precision")
            << Stored{{"Top", "10.5"}, {"Left", "20"}, {"Width", "1000.1"}}
            << Placement{20, 10.5, double(1000.1f), 1000};
    }
    void placement()
    {
        QFETCH(Stored, stored);
        QFETCH(Placement, expected);
        test::MemorySettingsStore store;
        store.values = stored;
        const Placement got = placeMainWindow(store, Placement{300, 300, 4800, 3600}, 19200, 14400);
        QCOMPARE(got.left, expected.left);
        QCOMPARE(got.top, expected.top);
        QCOMPARE(got.width, expected.width);
        QCOMPARE(got.height, expected.height);
    }

    void placementIsStoredAsDecimalText()
    {
        test::MemorySettingsStore store;
        saveMainWindowPlacement(store, Placement{-15, 30, 7000, 4470.5});
        QCOMPARE(store.values.value("Left"), QStringLiteral("-15"));
        QCOMPARE(store.values.value("Top"), QStringLiteral("30"));
        QCOMPARE(store.values.value("Width"), QStringLiteral("7000"));
        QCOMPARE(store.values.value("Height"), QStringLiteral("4470.5"));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

// The main window's start-up, placement, options and close.
#include "mainwindowrig.h"

using namespace vocalia;
using namespace vocalia::test;

namespace {
using Rig = MainWindowRig;
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstRunGreetsAndStoresThePlacement()
    {
        Rig rig;
        MainWindow &frm = rig.load();
        QCOMPARE(frm.windowTitle(), QStringLiteral("Vocalia! v3.8"));
        QCOMPARE(frm.program().state().richEditClass, QStringLiteral("RichEdit20W"));
        QCOMPARE(rig.speech.spoken, QStringList{"Welcome to Vocalia"});
        QCOMPARE(frm.program().voiceList.count(), rig.speech.voices.size());
        QCOMPARE(frm.program().voiceList.currentIndex(), 0);
        // Half the span, not the middle of the range.
        QCOMPARE(rig.speech.speechSpeed(), 185);
        QCOMPARE(frm.program().speedSlider().value(), 185);
        QCOMPARE(frm.program().pitchSlider().value(), 50);
        QCOMPARE(frm.program().pollTimer().interval(), 250);
        QVERIFY(rig.prompts.messages.isEmpty());
        QCOMPARE(frm.program().acronyms.count(), 2);
        QCOMPARE(frm.program().translateMenu().entryText(0), QStringLiteral("* None"));

        // 1000 x 1000 twips centred, then enlarged to the minimum size.
        const QRect screen = frm.screen()->geometry();
        QCOMPARE(frm.pos().x(), qRound((screen.width() * rig.twips() - 1000) / 2 / rig.twips()));
        QVERIFY(frm.width() * rig.twips() >= 7000 - rig.twips());
        QVERIFY(frm.height() * rig.twips() >= 4470 - rig.twips());

        frm.move(40, 60);
        QVERIFY(frm.close());
        QCOMPARE(rig.closeSteps, QStringList({"stop speech", "stop timers", "close windows",
                                              "write placement", "write proxy", "write text window"}));
        QVERIFY(frm.program().state().mainClosing);
        QVERIFY(rig.speech.calls.contains("stopSpeaking"));
        QVERIFY(!frm.program().pollTimer().isActive());
        QCOMPARE(rig.store.values.value("Left"), QString::number(40 * rig.twips()));
        QCOMPARE(rig.store.values.value("Top"), QString::number(60 * rig.twips()));
        QCOMPARE(rig.store.values.value("Width"), QString::number(frm.width() * rig.twips()));
        QCOMPARE(rig.store.values.value("ProxyPort"), QStringLiteral("1080"));
        QCOMPARE(rig.store.values.value("TextWindow"), QStringLiteral("0"));
    }

    void quickHelpComesUpOnTheFirstRunOnly()
    {
        Rig rig;
        QStringList dialogs;
        QTimer closer;
        closer.setInterval(50);
        QObject::connect(&closer, &QTimer::timeout, [&dialogs] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                if (modal->objectName() != QLatin1String("frmSplash")) {
                    dialogs << modal->objectName();
                    modal->close();
                }
            }
        });
        closer.start();
        rig.load(true);
        QCOMPARE(dialogs, QStringList{"frmQuickHelp"});
        QCOMPARE(rig.store.values.value("QHShow"), QStringLiteral("1"));
        rig.frm->close();
        rig.load(true); // QHShow is now stored
        QCOMPARE(dialogs.size(), 1);
    }

    void textWindowFollowsTheMenuAndShowsWhatIsSpoken()
    {
        Rig rig;
        MainWindow &frm = rig.load();
        QAction *menutext = frm.findChild<QAction *>(QStringLiteral("menutext"));
        QVERIFY(menutext);
        menutext->trigger();
        QVERIFY(frm.program().state().textWindowOpen);
        frm.program().speechQueue().enqueue(plainUtterance(QStringLiteral("hello   there")));
        QWidget *textWindow = frm.findChild<QWidget *>(QStringLiteral("frmFile"));
        QVERIFY(textWindow);
        QVERIFY(textWindow->isVisible());
        menutext->trigger();
        QVERIFY(!frm.program().state().textWindowOpen);
        frm.close();
        QCOMPARE(rig.store.values.value("TextWindow"), QStringLiteral("0"));
    }

    void placementRoundTrips()
    {
        Rig rig;
        const double t = 15; // offscreen screens have 96 dots per inch
        rig.store.values = {{"Top", "900"}, {"Left", "1500"}, {"Width", "9000"}, {"Height", "6000"}};
        MainWindow &frm = rig.load();
        QCOMPARE(rig.twips(), t);
        QCOMPARE(frm.pos(), QPoint(100, 60));
        QCOMPARE(frm.size(), QSize(600, 400));
        frm.close();
        QCOMPARE(rig.store.values.value("Top"), QStringLiteral("900"));
        QCOMPARE(rig.store.values.value("Left"), QStringLiteral("1500"));
        QCOMPARE(rig.store.values.value("Width"), QStringLiteral("9000"));
        QCOMPARE(rig.store.values.value("Height"), QStringLiteral("6000"));
    }

    void cornerOffTheScreenComesBack_data()
    {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("topMoved");
        QTest::addColumn<bool>("leftMoved");
        QTest::newRow("above") << "-200"
                               << "300" << true << false;
        QTest::newRow("below") << "99999999"
                               << "300" << true << false;
        QTest::newRow("left of it") << "300"
                                    << "-15" << false << true;
        QTest::newRow("right of it") << "300"
                                     << "1e9" << false << true;
    }
    void cornerOffTheScreenComesBack()
    {
        QFETCH(QString, top);
        QFETCH(QString, left);
        QFETCH(bool, topMoved);
        QFETCH(bool, leftMoved);
        Rig rig;
        rig.store.values = {{"Top", top}, {"Left", left}};
        MainWindow &frm = rig.load();
        const QRect screen = frm.screen()->geometry();
        QCOMPARE(frm.pos().y(), topMoved ? screen.height() / 2 : 20);
        QCOMPARE(frm.pos().x(), leftMoved ? screen.width() / 2 : 20);
    }

    void closingDuringASpeakWaitStillSavesEverything()
    {
        Rig rig;
        MainWindow &frm = rig.load();
        rig.speech.readsUntilDone = 0; // keeps talking until stopped
        bool stopped = false;
        frm.program().speechQueue().enqueue(plainUtterance(QStringLiteral("a long message")),
                                            [&stopped](bool wasStopped) { stopped = wasStopped; });
        QVERIFY(frm.program().speechQueue().isSpeaking());
        QVERIFY(frm.close());
        // What waited on the speech is told as soon as the window closes.
        QVERIFY(stopped);
        QVERIFY(rig.speech.calls.contains("stopSpeaking"));
        QVERIFY(rig.store.values.contains("Top"));
        QCOMPARE(rig.closeSteps.last(), QStringLiteral("write text window"));
    }

    void minimisedWindowStoresItsNormalPlacement()
    {
        Rig rig;
        rig.store.values = {{"Top", "900"}, {"Left", "1500"}, {"Width", "9000"}, {"Height", "6000"}};
        MainWindow &frm = rig.load();
        frm.showMinimized();
        QCoreApplication::processEvents();
        frm.close();
        QCOMPARE(rig.store.values.value("Width"), QStringLiteral("9000"));
        QCOMPARE(rig.store.values.value("Left"), QStringLiteral("1500"));
    }

    void storedOptionsAreApplied()
    {
        Rig rig;
        rig.store.values = {{"StartMin", "True"},
                            {"MTimer", "1000"},
                            {"TextWindow", "1"},
                            {"ProxyHost", "px"},
                            {"ProxyPort", "3128"}};
        MainWindow &frm = rig.load();
        QVERIFY(frm.windowState() & Qt::WindowMinimized);
        QCOMPARE(frm.program().pollTimer().interval(), 1000);
        QVERIFY(frm.textWindowWanted());
        // The splash's timer read the proxy; closing writes it back.
        QCOMPARE(frm.program().options().currentProxyHost, QStringLiteral("px"));
        frm.close();
        QCOMPARE(rig.store.values.value("ProxyPort"), QStringLiteral("3128"));
        QCOMPARE(rig.store.values.value("TextWindow"), QStringLiteral("1"));
    }

    void engineFailureIsReportedOnce()
    {
        Rig rig;
        rig.speech.failVoices = true;
        MainWindow &frm = rig.load();
        QCOMPARE(rig.prompts.texts(),
                 QStringList{"Cannot access speech engine or no audio device available."});
        QCOMPARE(rig.prompts.messages[0].icon, UserPrompts::Icon::Critical);
        QVERIFY(frm.program().state().speechUnavailable);
        QVERIFY(rig.speech.spoken.isEmpty());
        // The settings loading ended there: no acronyms this run.
        QCOMPARE(frm.program().acronyms.count(), 0);
    }

    void pollTimerRunsOnlyWithAnInterval_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("interval"); // 0: the timer stays still
        QTest::newRow("not a number") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-250" << 0;
        QTest::newRow("a number") << "1000" << 1000;
    }
    void pollTimerRunsOnlyWithAnInterval()
    {
        QFETCH(QString, stored);
        QFETCH(int, interval);
        Rig rig;
        rig.store.values.insert("MTimer", stored);
        MainWindow &frm = rig.load();
        QCOMPARE(frm.program().pollTimer().isActive(), interval > 0);
        if (interval > 0)
            QCOMPARE(frm.program().pollTimer().interval(), interval);
        // An interval chosen later in Setup starts it.
        frm.program().setPollInterval(500);
        QVERIFY(frm.program().pollTimer().isActive());
        frm.program().setPollInterval(0);
        QVERIFY(!frm.program().pollTimer().isActive());
        frm.program().setPollInterval(300);
        frm.close();
        QVERIFY(!frm.program().pollTimer().isActive());
        frm.program().setPollInterval(400); // after closing it stays still
        QVERIFY(!frm.program().pollTimer().isActive());
    }

    // Esc or the window manager's close on the splash must not lose the
    // stored proxy: it is read however the splash ends.
    void splashClosedEarlyStillReadsTheProxy()
    {
        Rig rig;
        rig.store.values = {{"ProxyHost", "px"}, {"ProxyPort", "3128"}};
        QTimer escape;
        escape.setInterval(10);
        QObject::connect(&escape, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                if (modal->objectName() == QLatin1String("frmSplash"))
                    QTest::keyClick(modal, Qt::Key_Escape);
            }
        });
        escape.start();
        MainWindow &frm = rig.load();
        escape.stop();
        QCOMPARE(frm.program().options().currentProxyHost, QStringLiteral("px"));
        frm.close();
        QCOMPARE(rig.store.values.value("ProxyHost"), QStringLiteral("px"));
        QCOMPARE(rig.store.values.value("ProxyPort"), QStringLiteral("3128"));
    }

    // A close that comes while start-up runs writes back only what start-up
    // had loaded, never placeholders over the stored values.
    void closeDuringStartUpWritesOnlyWhatWasLoaded_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("during the splash") << "frmSplash" << QStringList{"ProxyHost", "ProxyPort"};
        QTest::newRow("during the greeting")
            << "greeting"
            << QStringList{"ProxyHost", "ProxyPort", "Top", "Left", "Width", "Height", "TextWindow"};
    }
    void closeDuringStartUpWritesOnlyWhatWasLoaded()
    {
        QFETCH(QString, when);
        QFETCH(QStringList, written);
        Rig rig;
        const QMap<QString, QString> stored = {{"ProxyHost", "px"}, {"ProxyPort", "3128"}, {"Top", "900"},
                                               {"Left", "1500"},    {"Width", "9000"},     {"Height", "6000"},
                                               {"TextWindow", "0"}, {"QHShow", "1"}};
        rig.store.values = stored;
        if (when == QLatin1String("greeting"))
            rig.speech.readsUntilDone = 0; // the greeting goes on until stopped
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            const bool now = when == QLatin1String("greeting") ? !rig.speech.spoken.isEmpty()
                                                               : modal && modal->objectName() == when;
            if (now && rig.frm && !rig.frm->closed())
                rig.frm->close();
        });
        closer.start();
        MainWindow &frm = rig.load();
        // The greeting is still being said when load() returns.
        QTRY_VERIFY(frm.closed());
        closer.stop();
        // Nothing after the close ran: no source was chosen.
        QCOMPARE(frm.program().currentSource().caption(), QStringLiteral("IM Program"));
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (it.key() == QLatin1String("QHShow"))
                continue;
            QCOMPARE(rig.store.values.value(it.key()), it.value());
        }
        QStringList writtenKeys = rig.store.writtenKeys;
        writtenKeys.removeDuplicates();
        writtenKeys.sort();
        written.sort();
        QCOMPARE(writtenKeys, written);
    }

    // Ctrl+C while a modal dialog is open: the close sequence closes it.
    void closingClosesOpenDialogs_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("setup") << "menuSetup"
                               << "frmSetup";
        QTest::newRow("dictionary editor") << "menuTranslate"
                                           << "frmTrans";
        QTest::newRow("quick help") << "menuHelp2"
                                    << "frmQuickHelp";
    }
    void closingClosesOpenDialogs()
    {
        QFETCH(QString, command);
        QFETCH(QString, dialog);
        Rig rig;
        MainWindow &frm = rig.load();
        QAction *action = frm.findChild<QAction *>(command);
        QVERIFY(action);
        bool sawDialog = false;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == dialog && !frm.closed()) {
                sawDialog = true;
                frm.close();
            }
        });
        // Were the dialog left open, its loop would never end: a last resort
        // that fails the test instead of hanging it.
        bool rescued = false;
        QTimer::singleShot(20000, &frm, [&rescued] {
            while (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                rescued = true;
                modal->reject();
            }
        });
        closer.start();
        action->trigger(); // runs the dialog modally until it closes
        closer.stop();
        QVERIFY(sawDialog);
        QVERIFY(!rescued);
        QVERIFY(frm.closed());
        QCOMPARE(rig.closeSteps.last(), QStringLiteral("write text window"));
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!(qobject_cast<QDialog *>(w) && w->isVisible()), qPrintable(w->objectName()));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

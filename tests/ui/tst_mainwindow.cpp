#include "platform/qteventpump.h"
#include "support/chatclients.h"
#include "support/memoryclipboard.h"
#include "support/memorydesktop.h"
#include "support/memorysettingsstore.h"
#include "support/recordingspeech.h"
#include "support/scriptedprompts.h"
#include "ui/mainwindow.h"
#include "ui/twips.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWidgetAction>
#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

namespace {
struct Rig
{
    MemorySettingsStore store;
    RecordingSpeech speech;
    QtEventPump pump;
    ScriptedPrompts prompts;
    MemoryDesktop desktop;
    MemoryClipboard clipboard;
    std::unique_ptr<MainWindow> frm;
    QStringList closeSteps;
    QTemporaryDir dictionaries;

    Rig()
    {
        speech.readsUntilDone = 2;
        QFile acronyms(dictionaries.filePath(QStringLiteral("INTERNET CHAT ACRONYMS.IMT")));
        if (acronyms.open(QIODevice::WriteOnly))
            acronyms.write("LOL\thahahahah laughing out loud\nBRB\tbe right back\n");
    }
    // Most tests start as a second run, without the first-run quick help.
    MainWindow &load(bool firstRun = false)
    {
        if (!firstRun && !store.values.contains("QHShow"))
            store.values.insert("QHShow", "1");
        frm = std::make_unique<MainWindow>(store, speech, pump, prompts, Desktop{desktop, desktop, clipboard},
                                           VersionRecord{5, 1, 2}, dictionaries.path());
        frm->closeSequence().setStepObserver([this](const QString &step) { closeSteps << step; });
        frm->load();
        frm->show();
        return *frm;
    }
    double twips() const { return twipsPerPixelOf(frm.get()); }
};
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
        frm.program().speaker().speakOut(QStringLiteral("hello   there"), false);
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
        QTimer::singleShot(50, &frm, [&frm] { frm.close(); });
        QElapsedTimer clock;
        clock.start();
        frm.program().speaker().speakOut(QStringLiteral("a long message"), true);
        QVERIFY2(clock.elapsed() < 3000, "the wait should end as soon as the window closes");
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

    void pickingAVoiceResetsToItsHalfSpans()
    {
        Rig rig;
        MainWindow &frm = rig.load();
        frm.program().speedSlider().userMove(300);
        QCOMPARE(rig.speech.speechSpeed(), 300);
        frm.program().voiceList.pick(2);
        QCOMPARE(rig.speech.currentVoice(), 3);
        QCOMPARE(rig.speech.speechSpeed(), 185);
        QCOMPARE(frm.program().speedSlider().value(), 185);
        // Choosing from code raises no click: the voice stays.
        frm.program().voiceList.setCurrentIndex(0);
        QCOMPARE(rig.speech.currentVoice(), 3);
    }

    void sourceMenuChecksThePickedSource()
    {
        Rig rig;
        MainWindow &frm = rig.load();
        // The toolbar's first button shows the current source.
        auto *sourceButton = frm.findChild<QToolButton *>(QStringLiteral("tbSource"));
        QVERIFY(sourceButton);
        QCOMPARE(sourceButton->text(), QStringLiteral("ClipBoard"));
        auto *menu = frm.findChild<QMenu *>(QStringLiteral("menuChooseProgram"));
        QVERIFY(menu);
        QStringList entries;
        for (QAction *action : menu->actions()) {
            entries << action->text();
            QVERIFY(!action->isChecked());
        }
        QCOMPARE(entries, QStringList({"AOL Instant Messenger", "AOL IM Chat Room", "ClipBoard",
                                       "MSN Messenger", "Pidgin", "Konversation", "Desktop notifications"}));

        menu->actions()[1]->trigger();
        QCOMPARE(sourceButton->text(), QStringLiteral("AOL IM - Chat"));
        QCOMPARE(frm.program().buddyList.text(0), QStringLiteral("AOL Chat Room"));
        for (int i = 0; i < 7; ++i)
            QCOMPARE(menu->actions()[i]->isChecked(), i == 1);

        // No messenger: the message, then the clipboard carries the check mark.
        menu->actions()[3]->trigger();
        QCOMPARE(rig.prompts.texts(), QStringList{"MSN Messenger not loaded or not logged in."});
        QCOMPARE(sourceButton->text(), QStringLiteral("ClipBoard"));
        for (int i = 0; i < 7; ++i)
            QCOMPARE(menu->actions()[i]->isChecked(), i == 2);

        // Pidgin: its senders join the list as they speak; the choice is kept.
        menu->actions()[4]->trigger();
        QCOMPARE(sourceButton->text(), QStringLiteral("Pidgin"));
        QCOMPARE(frm.program().buddyList.count(), 0);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(menu->actions()[i]->isChecked(), i == 4);
        QCOMPARE(rig.store.values.value(QStringLiteral("TB")), QStringLiteral("Pidgin"));

        // Desktop notifications: senders join as they speak too.
        frm.program().buddyList.append(QStringLiteral("bob"), QString(), 0);
        menu->actions()[6]->trigger();
        QCOMPARE(sourceButton->text(), QStringLiteral("Desktop notifications"));
        QCOMPARE(frm.program().buddyList.count(), 0);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(menu->actions()[i]->isChecked(), i == 6);
        QCOMPARE(rig.store.values.value(QStringLiteral("TB")), QStringLiteral("Desktop notifications"));
        // The toolbar's drop-down offers it too, last.
        const QList<QAction *> dropDown = sourceButton->menu()->actions();
        QCOMPARE(dropDown.last()->text(), QStringLiteral("Desktop notifications"));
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

    // The program makes a sender's row current when it speaks; the user's
    // click on that row must still show the buddy and enable Save and Mute.
    void clickingTheCurrentRowCountsAsAChoice_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("mouse") << false;
        QTest::newRow("space bar") << true;
    }
    void clickingTheCurrentRowCountsAsAChoice()
    {
        QFETCH(bool, byKey);
        Rig rig;
        MainWindow &frm = rig.load();
        Program &program = frm.program();
        auto *buddies = frm.findChild<QListView *>(QStringLiteral("lstBuddies"));
        auto *voices = frm.findChild<QListView *>(QStringLiteral("lstVoice"));
        QAction *mute = frm.findChild<QAction *>(QStringLiteral("menuMute"));
        QVERIFY(buddies && voices && mute);
        program.buddyList.append(QStringLiteral("Bob"));
        program.buddyList.append(QStringLiteral("Ann"));
        const int bob = 1;
        const int ann = 2;
        program.voices().rowProfile(ann)->muted = true;

        const auto click = [](QListView *view, int row) {
            const QRect r = view->visualRect(view->model()->index(row, 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        };
        const auto chooseCurrent = [byKey, click](QListView *view) {
            if (byKey) {
                view->setFocus();
                QTest::keyClick(view, Qt::Key_Space);
            } else {
                click(view, view->currentIndex().row());
            }
        };
        click(buddies, ann);
        QVERIFY(mute->isChecked()); // Ann's mute shows

        // Bob speaks: his row becomes current from code.
        QVERIFY(program.applySenderVoice(QStringLiteral("Bob")));
        QCOMPARE(program.buddyList.currentIndex(), bob);
        QCOMPARE(buddies->currentIndex().row(), bob);
        chooseCurrent(buddies);
        QVERIFY(!mute->isChecked()); // now Bob's
        mute->trigger();
        QVERIFY(program.voices().rowProfile(bob)->muted);
        QVERIFY(program.voices().rowProfile(ann)->muted);

        // The same for the current voice: choosing it again resets speed and
        // pitch to its half spans.
        program.speedSlider().userMove(300);
        QCOMPARE(rig.speech.speechSpeed(), 300);
        QCOMPARE(voices->currentIndex().row(), 0);
        chooseCurrent(voices);
        QCOMPARE(rig.speech.speechSpeed(), 185);
    }

    void everySliderChangeOfTheUserEndsInAClick_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("arrow key") << "key right";
        QTest::newRow("page up") << "key page up";
        QTest::newRow("wheel") << "wheel";
        QTest::newRow("groove") << "groove";
    }
    void everySliderChangeOfTheUserEndsInAClick()
    {
        QFETCH(QString, how);
        Rig rig;
        MainWindow &frm = rig.load();
        Program &program = frm.program();
        auto *slider = frm.findChild<QSlider *>(QStringLiteral("sspeed"));
        QVERIFY(slider);
        program.buddyList.setCurrentIndex(-1);
        const int before = rig.speech.speechSpeed();

        const auto act = [&] {
            if (how == QLatin1String("key right")) {
                slider->setFocus();
                QTest::keyClick(slider, Qt::Key_Right);
            } else if (how == QLatin1String("key page up")) {
                slider->setFocus();
                QTest::keyClick(slider, Qt::Key_PageUp);
            } else if (how == QLatin1String("wheel")) {
                const QPointF at = QRectF(slider->rect()).center();
                QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(slider, &wheel);
            } else {
                // Far right on the groove, away from the handle in the middle.
                QTest::mouseClick(slider, Qt::LeftButton, {},
                                  QPoint(slider->width() - 3, slider->height() / 2));
            }
        };
        // No buddy: the engine changes, and the click asks for a buddy, once.
        act();
        QTRY_COMPARE(rig.prompts.texts(), QStringList{"Please select buddy first."});
        QVERIFY(rig.speech.speechSpeed() != before);

        // With a buddy the value goes into the buddy's profile.
        program.buddyList.setCurrentIndex(0);
        act();
        QTRY_COMPARE(program.voices().rowProfile(0)->speed, slider->value());
        QCOMPARE(rig.prompts.messages.size(), 1);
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
        closer.stop();
        QVERIFY(frm.closed());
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

    void menuBarOrderAndToolbarSourceCheck()
    {
        Rig rig;
        MainWindow &frm = rig.load();
        QStringList titles;
        for (QAction *menu : frm.menuBar()->actions())
            titles << menu->text();
        QCOMPARE(titles, QStringList({"&File", "Choose &Program", "&Voice", "&Help"}));

        auto *sourceButton = frm.findChild<QToolButton *>(QStringLiteral("tbSource"));
        auto *menu = frm.findChild<QMenu *>(QStringLiteral("menuChooseProgram"));
        QVERIFY(sourceButton && menu);
        menu->actions()[1]->trigger(); // AOL IM Chat Room
        QVERIFY(menu->actions()[1]->isChecked());
        // The drop-down's "ClipBoard" moves the mark.
        const QList<QAction *> drop = sourceButton->menu()->actions();
        QCOMPARE(drop[3]->text(), QStringLiteral("ClipBoard"));
        drop[3]->trigger();
        QCOMPARE(sourceButton->text(), QStringLiteral("ClipBoard"));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(menu->actions()[i]->isChecked(), i == 2);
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

    // Each command is one action: the toolbar's buttons are the menus'
    // entries, under the toolbar's own captions.
    void toolbarButtonsAreTheMenuEntries()
    {
        Rig rig;
        MainWindow &frm = rig.load();
        auto *bar = frm.findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        QVERIFY(bar);
        QList<QAction *> inMenus;
        for (QAction *menu : frm.menuBar()->actions())
            inMenus += menu->menu()->actions();
        QStringList names;
        QStringList captions;
        for (QAction *action : bar->actions()) {
            if (action->isSeparator() || qobject_cast<QWidgetAction *>(action))
                continue;
            QVERIFY2(inMenus.contains(action), qPrintable(action->objectName()));
            names << action->objectName();
            auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
            QVERIFY(button);
            captions << button->text();
            QCOMPARE(button->toolTip(), button->text());
        }
        QCOMPARE(names, QStringList({"menuTest", "menuVStop", "menuSave", "menuMute", "menuTimeTemp"}));
        QCOMPARE(captions, QStringList({"Test Voice", "Stop", "Save", "Mute", "TimeTemp"}));
        // Every command name is there once.
        QStringList all;
        for (const QAction *action : frm.findChildren<QAction *>()) {
            if (action->objectName().startsWith(QLatin1String("menu")))
                all << action->objectName();
        }
        QCOMPARE(all.size(), QSet<QString>(all.begin(), all.end()).size());
    }

    // Menu and toolbar show the same state of Save, Mute and TimeTemp. Save
    // and Mute wait until the user picks a buddy; the program making the
    // sender's row current does not count.
    void menuAndToolbarAgree_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("buddyCommands");
        QTest::addColumn<bool>("timeTemp");
        QTest::newRow("no buddy yet") << "start" << false << true;
        QTest::newRow("a message picks its sender") << "message" << false << true;
        QTest::newRow("the user picks a buddy") << "click" << true << true;
        QTest::newRow("clipboard source") << "clipboard" << true << true;
        QTest::newRow("weather being fetched") << "fetching" << false << false;
    }
    void menuAndToolbarAgree()
    {
        QFETCH(QString, when);
        QFETCH(bool, buddyCommands);
        QFETCH(bool, timeTemp);
        Rig rig;
        ChatClients(rig.desktop).openAolBuddyList(QStringLiteral("me"), {"Bob", "Ann"});
        rig.store.values.insert("TB", "AOL IM");
        MainWindow &frm = rig.load();
        Program &program = frm.program();
        QCOMPARE(program.sourceName(), QStringLiteral("AOL IM"));
        if (when == QLatin1String("message"))
            QVERIFY(program.applySenderVoice(QStringLiteral("Ann")));
        else if (when == QLatin1String("click"))
            program.buddyList.pick(1);
        else if (when == QLatin1String("clipboard"))
            program.chooseSource(QStringLiteral("ClipBoard"));
        else if (when == QLatin1String("fetching"))
            Q_EMIT program.timeAndTemperature().timeTempEnabled(false);

        auto *bar = frm.findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        QMenu *voiceMenu = frm.menuBar()->actions()[2]->menu();
        QMenu *fileMenu = frm.menuBar()->actions()[0]->menu();
        const auto menuEntry = [](QMenu *menu, const QString &text) -> QAction * {
            for (QAction *action : menu->actions()) {
                if (action->text() == text)
                    return action;
            }
            return nullptr;
        };
        const auto toolbarButton = [bar](const QString &caption) -> QToolButton * {
            for (QToolButton *button : bar->findChildren<QToolButton *>()) {
                if (button->text() == caption)
                    return button;
            }
            return nullptr;
        };
        const struct
        {
            QAction *entry;
            QToolButton *button;
            bool enabled;
        } commands[] = {
            {menuEntry(voiceMenu, "&Save"), toolbarButton("Save"), buddyCommands},
            {menuEntry(voiceMenu, "&Mute"), toolbarButton("Mute"), buddyCommands},
            {menuEntry(fileMenu, "Speak Time and Temperature"), toolbarButton("TimeTemp"), timeTemp},
        };
        for (const auto &command : commands) {
            QVERIFY(command.entry && command.button);
            QCOMPARE(command.entry->isEnabled(), command.enabled);
            QCOMPARE(command.button->isEnabled(), command.enabled);
        }
        if (!buddyCommands)
            return;
        // Muting from either place shows in both.
        QToolButton *muteButton = toolbarButton("Mute");
        QAction *muteEntry = menuEntry(voiceMenu, "&Mute");
        QTest::mouseClick(muteButton, Qt::LeftButton);
        QVERIFY(muteButton->isChecked());
        QVERIFY(muteEntry->isChecked());
        muteEntry->trigger();
        QVERIFY(!muteButton->isChecked());
        QVERIFY(!muteEntry->isChecked());
    }

    void voiceCommands()
    {
        Rig rig;
        MainWindow &frm = rig.load();
        const auto action = [&frm](const char *name) {
            return frm.findChild<QAction *>(QLatin1String(name));
        };
        QCOMPARE(action("menuTest")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
        QCOMPARE(action("menuSave")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(action("menuMute")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));

        action("menuMute")->trigger();
        QVERIFY(action("menuMute")->isChecked());
        QVERIFY(frm.program().voices().rowProfile(0)->muted);
        action("menuSave")->trigger();
        QCOMPARE(rig.store.values.value(QStringLiteral("BuddyVoice^B^ClipBoard")),
                 QStringLiteral("185/50/English (America)"));
        action("menuTest")->trigger();
        QTRY_COMPARE(rig.speech.spoken.mid(1),
                     QStringList({"Voice Assigned to ClipBoard", "testing testing one two three"}));

        // With no buddy picked Mute only asks for one: the mark stays off.
        frm.program().chooseSource(QStringLiteral("AOL IM"));
        frm.program().buddyList.setCurrentIndex(-1);
        action("menuMute")->trigger();
        QCOMPARE(rig.prompts.texts().last(), QStringLiteral("Please select buddy first."));
    }

    // Skip, Previous and Next Message and History: in menu Voice with their
    // keys, Skip also under the Stop button, History in a window.
    void messageCommands()
    {
        Rig rig;
        MainWindow &frm = rig.load();
        const auto action = [&frm](const char *name) {
            return frm.findChild<QAction *>(QLatin1String(name));
        };
        QCOMPARE(action("menuSkip")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
        QCOMPARE(action("menuPrevious")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Left));
        QCOMPARE(action("menuNext")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Right));
        const QMenu *stopMenu = frm.findChild<QMenu *>(QStringLiteral("menuStopButton"));
        QVERIFY(stopMenu);
        QCOMPARE(stopMenu->actions(), QList<QAction *>{action("menuSkip")});

        rig.speech.spoken.clear();
        action("menuPrevious")->trigger();
        QCOMPARE(rig.speech.spoken, QStringList{"No earlier message."});
        action("menuHistory")->trigger();
        auto *history = frm.findChild<QWidget *>(QStringLiteral("frmHistory"));
        QVERIFY(history && history->isVisible());
        action("menuHistory")->trigger();
        QCOMPARE(frm.findChildren<QWidget *>(QStringLiteral("frmHistory")).size(), 1);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

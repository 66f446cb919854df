// The main window's start-up and close sequences on stand-ins: no widgets,
// the window is a view that records what it is asked to show.
#include "shell/closesequence.h"
#include "shell/startupsequence.h"
#include "support/fakemainwindowview.h"
#include "support/programrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

using Stored = QMap<QString, QString>;
Q_DECLARE_METATYPE(vocalia::StartUpSequence::Showing)

namespace {

const Stored SecondRun = {{"ProxyHost", "px"}, {"ProxyPort", "3128"}, {"Top", "900"},
                          {"Left", "1500"},    {"Width", "9000"},     {"Height", "6000"},
                          {"TextWindow", "0"}, {"QHShow", "1"},       {"TB", "ClipBoard"}};

const QStringList CloseSteps = {"stop speech",     "stop timers", "close windows",
                                "write placement", "write proxy", "write text window"};

struct SequenceRig
{
    ProgramRig rig;
    FakeMainWindowView view;
    StartUpSequence startUp{*rig.program, VersionRecord{5, 1, 2}};
    CloseSequence close{*rig.program, startUp};
    QStringList steps;

    explicit SequenceRig(const Stored &stored = SecondRun)
    {
        rig.store.values = stored;
        close.setStepObserver([this](const QString &step) { steps << step; });
    }
    Program &program() { return *rig.program; }
    void closeNow()
    {
        if (!close.hasRun())
            close.run(view);
    }
    QStringList writtenKeys() const
    {
        QStringList keys = rig.store.writtenKeys;
        keys.removeDuplicates();
        keys.sort();
        return keys;
    }
};

} // namespace

class TestStartUpSequence : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startUpRunsInOrder()
    {
        SequenceRig s;
        s.rig.store.values.insert(QStringLiteral("MTimer"), QStringLiteral("1000"));
        s.startUp.run(s.view);
        QVERIFY(s.rig.drainSpeech());
        QCOMPARE(s.view.calls, QStringList({"splash", "title", "placement", "place window"}));
        QCOMPARE(s.view.title, QStringLiteral("Vocalia! v3.8"));
        QVERIFY(s.rig.prompts.messages.isEmpty());
        QCOMPARE(s.program().options().currentProxyHost, QStringLiteral("px"));
        QCOMPARE(s.view.normal, (Placement{1500, 900, 9000, 6000}));
        QVERIFY(s.program().pollTimer().isActive());
        QCOMPARE(s.program().pollTimer().interval(), 1000);
        QCOMPARE(s.rig.speech.spoken, QStringList{"Welcome to Vocalia"});
        QCOMPARE(s.program().sourceName(), QStringLiteral("ClipBoard"));
        QCOMPARE(s.program().state().richEditClass, QStringLiteral("RichEdit20W"));
        QVERIFY(s.startUp.proxyLoaded());
        QVERIFY(s.startUp.placementLoaded());
    }

    void firstRunPlacesTheWindowAtTheMinimumSize()
    {
        SequenceRig s(Stored{});
        s.startUp.run(s.view);
        QCOMPARE(s.view.calls, QStringList({"splash", "quick help", "title", "placement", "place window"}));
        // 1000 x 1000 twips centred on the screen, enlarged to the minimum.
        QCOMPARE(s.view.normal, (Placement{9100, 6700, 7000, 4470}));
    }

    void quickHelpOnlyOnTheFirstRun_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("first run") << QString() << true;
        QTest::newRow("shown before") << QStringLiteral("1") << false;
    }
    void quickHelpOnlyOnTheFirstRun()
    {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        Stored values = SecondRun;
        values.remove(QStringLiteral("QHShow"));
        if (!stored.isEmpty())
            values.insert(QStringLiteral("QHShow"), stored);
        SequenceRig s(values);
        s.startUp.run(s.view);
        QCOMPARE(s.view.calls.contains(QStringLiteral("quick help")), shown);
    }

    void largeFontsAreWarnedAbout_data()
    {
        QTest::addColumn<bool>("smallFonts");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("small fonts") << true << QStringList{};
        QTest::newRow("large fonts") << false
                                     << QStringList{"Warning, this application may not visually function "
                                                    "correctly with Large or non-small fonts selected in "
                                                    "Windows"};
    }
    void largeFontsAreWarnedAbout()
    {
        QFETCH(bool, smallFonts);
        QFETCH(QStringList, messages);
        SequenceRig s;
        s.view.smallFonts = smallFonts;
        s.startUp.run(s.view);
        QVERIFY(s.rig.drainSpeech());
        QCOMPARE(s.rig.prompts.texts(), messages);
        if (!messages.isEmpty())
            QCOMPARE(s.rig.prompts.messages[0].icon, UserPrompts::Icon::Critical);
        // The warning does not stop the start.
        QCOMPARE(s.rig.speech.spoken, QStringList{"Welcome to Vocalia"});
    }

    // A close that comes while start-up runs writes back only what start-up
    // had loaded, never placeholders over the stored values, and ends the
    // start-up where it is.
    void closeWritesBackWhatWasLoaded_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("source");
        QTest::newRow("during the splash")
            << "splash" << QStringList{"ProxyHost", "ProxyPort"} << "IM Program";
        QTest::newRow("during the quick help")
            << "quick help" << QStringList{"ProxyHost", "ProxyPort"} << "IM Program";
        QTest::newRow("during the greeting")
            << "greeting"
            << QStringList{"Height", "Left", "ProxyHost", "ProxyPort", "TextWindow", "Top", "Width"}
            << "IM Program";
        QTest::newRow("after loading")
            << "after loading"
            << QStringList{"Height", "Left", "ProxyHost", "ProxyPort", "TB", "TextWindow", "Top", "Width"}
            << "ClipBoard";
    }
    void closeWritesBackWhatWasLoaded()
    {
        QFETCH(QString, when);
        QFETCH(QStringList, written);
        QFETCH(QString, source);
        Stored stored = SecondRun;
        if (when == QLatin1String("quick help"))
            stored.remove(QStringLiteral("QHShow"));
        SequenceRig s(stored);
        if (when == QLatin1String("greeting")) {
            s.rig.speech.readsUntilDone = 0; // the greeting goes on until stopped
        } else {
            s.view.onCall = [&s, when](const QString &call) {
                if (call == when)
                    s.closeNow();
            };
        }
        s.startUp.run(s.view);
        if (when == QLatin1String("greeting")) {
            // Start-up has come as far as the greeting, which is still said.
            QVERIFY(!s.rig.drainSpeech());
            QCOMPARE(s.rig.speech.spoken, QStringList{"Welcome to Vocalia"});
            s.closeNow();
        }
        if (when == QLatin1String("after loading")) {
            QVERIFY(s.rig.drainSpeech());
            s.closeNow();
        }

        QVERIFY(s.close.hasRun());
        QCOMPARE(s.steps, CloseSteps);
        // Nothing after the close ran.
        QCOMPARE(s.program().sourceName(), source);
        QCOMPARE(s.writtenKeys(), written);
        for (auto it = stored.begin(); it != stored.end(); ++it)
            QCOMPARE(s.rig.store.values.value(it.key()), it.value());
        // The text control class is known however start-up ended.
        QCOMPARE(s.program().state().richEditClass, QStringLiteral("RichEdit20W"));
        QVERIFY(!s.program().pollTimer().isActive());
    }

    void closeRunsItsStepsInOrderOnce()
    {
        SequenceRig s;
        s.startUp.run(s.view);
        QVERIFY(s.rig.drainSpeech());
        s.view.calls.clear();
        s.view.normal = Placement{-15, 30, 7000, 4470.5};
        s.rig.view.wanted = true;
        s.close.run(s.view);
        // The normal placement is read before the window leaves a minimised
        // or maximised state.
        QCOMPARE(s.view.calls, QStringList({"close text window", "close dialogs", "placement", "normal state",
                                            "close dialogs", "finish close"}));
        QVERIFY(s.program().state().mainClosing);
        QVERIFY(s.program().state().stopRequested);
        QVERIFY(s.rig.speech.calls.contains(QStringLiteral("stopSpeaking")));
        QCOMPARE(s.rig.store.values.value("Left"), QStringLiteral("-15"));
        QCOMPARE(s.rig.store.values.value("Height"), QStringLiteral("4470.5"));
        QCOMPARE(s.rig.store.values.value("TextWindow"), QStringLiteral("1"));

        const int writes = s.rig.store.writes;
        s.close.run(s.view);
        QCOMPARE(s.steps, CloseSteps);
        QCOMPARE(s.rig.store.writes, writes);
    }

    void showingAfterLoad_data()
    {
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<QString>("tray");
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<StartUpSequence::Showing>("showing");
        using S = StartUpSequence::Showing;
        QTest::newRow("normal start") << false << "1" << true << S::Normal;
        QTest::newRow("minimised to the tray") << true << "1" << true << S::TrayIconOnly;
        QTest::newRow("minimised, no tray on the desktop") << true << "1" << false << S::Minimized;
        QTest::newRow("minimised to the task bar") << true << "0" << true << S::Minimized;
        QTest::newRow("tray setting absent") << true << "" << true << S::TrayIconOnly;
    }
    void showingAfterLoad()
    {
        QFETCH(bool, minimized);
        QFETCH(QString, tray);
        QFETCH(bool, trayAvailable);
        QFETCH(StartUpSequence::Showing, showing);
        SequenceRig s;
        if (!tray.isEmpty())
            s.rig.store.values.insert(QStringLiteral("Tray"), tray);
        QCOMPARE(s.startUp.showingAfterLoad(minimized, trayAvailable), showing);
    }

    // The log says why only when a start meant for the tray finds none.
    void trayMissingNote_data()
    {
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<QString>("tray");
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<bool>("noted");
        QTest::newRow("minimised to the tray, no tray") << true << "1" << false << true;
        QTest::newRow("tray setting absent, no tray") << true << "" << false << true;
        QTest::newRow("minimised to the tray, tray there") << true << "1" << true << false;
        QTest::newRow("minimised to the task bar, no tray") << true << "0" << false << false;
        QTest::newRow("normal start, no tray") << false << "1" << false << false;
    }
    void trayMissingNote()
    {
        QFETCH(bool, minimized);
        QFETCH(QString, tray);
        QFETCH(bool, trayAvailable);
        QFETCH(bool, noted);
        SequenceRig s;
        if (!tray.isEmpty())
            s.rig.store.values.insert(QStringLiteral("Tray"), tray);
        const QString note = s.startUp.trayMissingNote(minimized, trayAvailable);
        if (noted) {
            QVERIFY2(note.startsWith(QStringLiteral("No tray on this desktop")), qPrintable(note));
            QVERIFY(note.endsWith(QStringLiteral("minimised on the task bar instead.")));
        } else {
            QVERIFY2(note.isEmpty(), qPrintable(note));
        }
    }
};

QTEST_GUILESS_MAIN(TestStartUpSequence)
#include "tst_startupsequence.moc"

#include "base/options.h"
#include "platform/storage/inisettingsstore.h"
#include "support/recordingopener.h"
#include "support/scriptedprompts.h"
#include "ui/aboutdialog.h"
#include "ui/quickhelpdialog.h"
#include "ui/setupdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace vocalia;

using Stored = QMap<QString, QString>;
using namespace vocalia::test;

namespace {
// The setup dialog on a real settings file, with the option mirrors loaded
// from it as start-up loads them.
struct SetupRig
{
    QTemporaryDir dir;
    QString fileName = dir.filePath(QStringLiteral("settings.ini"));
    std::unique_ptr<IniSettingsStore> store = std::make_unique<IniSettingsStore>(fileName);
    Options options;
    ScriptedPrompts prompts;
    QList<int> timerIntervals;
    std::unique_ptr<SetupDialog> frm;

    void stored(const QString &key, const QString &value) { store->writeSetting(key, value); }
    SetupDialog &open()
    {
        options.loadMirrors(*store);
        options.loadProxy(*store);
        frm =
            std::make_unique<SetupDialog>(options, *store, prompts, [this](int ms) { timerIntervals << ms; });
        frm->show();
        return *frm;
    }
    template <typename T> T *control(const char *name) const
    {
        return frm->findChild<T *>(QString::fromLatin1(name));
    }
    // What a fresh reader of the file finds.
    QString onDisk(const char *key, const QString &absent = QStringLiteral("<absent>")) const
    {
        return IniSettingsStore(fileName).readSetting(QString::fromLatin1(key), absent);
    }
    // Clicks the box itself, not the empty room the layout gives it.
    void click(const char *name)
    {
        QCheckBox *box = control<QCheckBox>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    void clickOK() { QTest::mouseClick(control<QPushButton>("cmdOK"), Qt::LeftButton); }
    void leave(QLineEdit *edit, const QString &text)
    {
        edit->setText(text);
        Q_EMIT edit->editingFinished();
    }
};

double twipsPerPixel(const QWidget &w)
{
    return 1440.0 / w.screen()->logicalDotsPerInchX();
}
} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void setupOpensWithTheStoredChoices_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<QString>("txtT");
        QTest::addColumn<QList<bool>>("checks"); // AR, ACRO, Min, Tray
        QTest::addColumn<QString>("txtPort");
        QTest::addColumn<QString>("txtZip");
        QTest::addColumn<QString>("txtMyNames");
        QTest::addColumn<QString>("txtNotifyApps");
        const QString chatPrograms = QStringLiteral(
            "Telegram Desktop, Element, Signal, Discord, Slack, Gajim, Thunderbird, HexChat, Pidgin, "
            "Konversation, Dino, Fractal, Polari, Skype, Teams, WhatsApp");
        QTest::newRow("empty store") << Stored{} << "250" << QList<bool>{false, true, false, true} << "1080"
                                     << ""
                                     << "" << chatPrograms;
        QTest::newRow("everything stored")
            << Stored{{"MTimer", "900"},    {"Announce", "1"},  {"Acronyms", "0"},
                      {"StartMin", "True"}, {"Tray", "0"},      {"ProxyPort", "8080"},
                      {"Zip", "90210"},     {"MyNames", "ann"}, {"NotifyApps", "Dino,Gajim"}}
            << "900" << QList<bool>{true, false, true, false} << "8080"
            << "90210"
            << "ann"
            << "Dino,Gajim";
        QTest::newRow("odd texts") << Stored{{"MTimer", "soon"}, {"Tray", "yes"}, {"StartMin", "False"}}
                                   << "0" << QList<bool>{false, true, false, false} << "1080"
                                   << ""
                                   << "" << chatPrograms;
    }
    void setupOpensWithTheStoredChoices()
    {
        QFETCH(Stored, stored);
        QFETCH(QString, txtT);
        QFETCH(QList<bool>, checks);
        QFETCH(QString, txtPort);
        QFETCH(QString, txtZip);
        QFETCH(QString, txtMyNames);
        QFETCH(QString, txtNotifyApps);
        SetupRig rig;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            rig.stored(it.key(), it.value());
        SetupDialog &frm = rig.open();
        QCOMPARE(frm.windowTitle(), QStringLiteral("Vocalia! Setup"));
        QCOMPARE(rig.control<QLineEdit>("txtT")->text(), txtT);
        QCOMPARE(rig.control<QCheckBox>("chkAR")->isChecked(), checks[0]);
        QCOMPARE(rig.control<QCheckBox>("chkACRO")->isChecked(), checks[1]);
        QCOMPARE(rig.control<QCheckBox>("chkMin")->isChecked(), checks[2]);
        QCOMPARE(rig.control<QCheckBox>("chkTray")->isChecked(), checks[3]);
        QCOMPARE(rig.control<QLineEdit>("txtPort")->text(), txtPort);
        QCOMPARE(rig.control<QLineEdit>("txtZip")->text(), txtZip);
        QCOMPARE(rig.control<QLineEdit>("txtMyNames")->text(), txtMyNames);
        QCOMPARE(rig.control<QLineEdit>("txtNotifyApps")->text(), txtNotifyApps);
        const QTabWidget *tabs = rig.control<QTabWidget>("SSTab1");
        QCOMPARE(tabs->tabText(0), QStringLiteral("General"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Proxy"));
        // At least 6615 x 3690 twips, and not resizable.
        QVERIFY(frm.width() >= qRound(6615 / twipsPerPixel(frm)));
        QVERIFY(frm.height() >= qRound(3690 / twipsPerPixel(frm)));
        QCOMPARE(frm.minimumSize(), frm.maximumSize());
    }

    void pollIntervalIsHeldInItsRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("50 becomes 100") << "50"
                                        << "100";
        QTest::newRow("100 stands") << "100"
                                    << "100";
        QTest::newRow("20000 stands") << "20000"
                                      << "20000";
        QTest::newRow("25000 becomes 20000") << "25000"
                                             << "20000";
        QTest::newRow("a huge number becomes 20000") << "99999999999999999999"
                                                     << "20000";
        QTest::newRow("negative becomes 100") << "-7"
                                              << "100";
        QTest::newRow("pasted text keeps the interval") << "every second"
                                                        << "700";
        QTest::newRow("emptied keeps the interval") << ""
                                                    << "700";
        QTest::newRow("a fraction is no whole number") << "1.5"
                                                       << "700";
    }
    void pollIntervalIsHeldInItsRange()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        SetupRig rig;
        rig.stored(QStringLiteral("MTimer"), QStringLiteral("700"));
        rig.open();
        QLineEdit *txtT = rig.control<QLineEdit>("txtT");
        rig.leave(txtT, typed);
        QCOMPARE(txtT->text(), shown);
        QCOMPARE(rig.options.pollInterval, shown.toInt());
        QCOMPARE(rig.onDisk("MTimer"), QStringLiteral("700")); // stored only by OK
        rig.clickOK();
        QCOMPARE(rig.onDisk("MTimer"), shown);
        QCOMPARE(rig.timerIntervals, QList<int>{shown.toInt()});
    }

    void typingTakesOnlyDigits()
    {
        SetupRig rig;
        rig.open();
        for (const char *name : {"txtT", "txtZip", "txtPort"}) {
            QLineEdit *edit = rig.control<QLineEdit>(name);
            edit->clear();
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("1a2 -3x"));
            QCOMPARE(edit->text(), QStringLiteral("123"));
            QTest::keyClick(edit, Qt::Key_Backspace);
            QCOMPARE(edit->text(), QStringLiteral("12"));
        }
        // The address is free text.
        QLineEdit *host = rig.control<QLineEdit>("txtHost");
        QTest::keyClicks(host, QStringLiteral("proxy.example.org"));
        QCOMPARE(host->text(), QStringLiteral("proxy.example.org"));
    }

    void checkBoxesActAtOnceAndAreStoredByOK()
    {
        SetupRig rig;
        rig.open();
        rig.click("chkAR");
        rig.click("chkACRO");
        rig.click("chkMin");
        rig.click("chkTray");
        // In force at once.
        QCOMPARE(rig.options.announceChatArrivals, int16_t(1));
        QCOMPARE(rig.options.acronymsEnabled, int16_t(0));
        QVERIFY(rig.options.startMinimized);
        // Only the tray is on disk before OK.
        QCOMPARE(rig.onDisk("Tray"), QStringLiteral("0"));
        QCOMPARE(rig.onDisk("Announce"), QStringLiteral("<absent>"));
        rig.clickOK();
        QCOMPARE(rig.onDisk("Announce"), QStringLiteral("1"));
        QCOMPARE(rig.onDisk("Acronyms"), QStringLiteral("0"));
        QCOMPARE(rig.onDisk("StartMin"), QStringLiteral("True"));
        QCOMPARE(rig.onDisk("MTimer"), QStringLiteral("250"));
        QVERIFY(rig.prompts.messages.isEmpty());
        QVERIFY(!rig.frm->isVisible());
    }

    void closeBoxStoresOnlyTheZipAndTheTray()
    {
        SetupRig rig;
        rig.open();
        rig.click("chkTray");
        rig.click("chkAR");
        rig.control<QLineEdit>("txtZip")->setText(QStringLiteral("10001"));
        rig.control<QLineEdit>("txtPort")->setText(QStringLiteral("8080"));
        rig.frm->close();
        QCOMPARE(rig.onDisk("Zip"), QStringLiteral("10001"));
        QCOMPARE(rig.onDisk("Tray"), QStringLiteral("0"));
        QCOMPARE(rig.onDisk("Announce"), QStringLiteral("<absent>"));
        QCOMPARE(rig.onDisk("ProxyPort"), QStringLiteral("<absent>"));
        QCOMPARE(rig.options.announceChatArrivals, int16_t(1)); // stays in force for the run
        QVERIFY(rig.timerIntervals.isEmpty());
    }

    void nameListsAreStoredByOKAndInForce_data()
    {
        QTest::addColumn<QString>("typedNames");
        QTest::addColumn<QString>("typedApps");
        QTest::addColumn<QString>("storedNames");
        QTest::addColumn<QString>("storedApps");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("apps");
        QTest::newRow("one each") << "ann"
                                  << "Dino"
                                  << "ann"
                                  << "Dino" << QStringList{"ann"} << QStringList{"Dino"};
        QTest::newRow("blanks and empty entries")
            << " ann , ,Ann Smith,"
            << "Telegram Desktop,,  Element  "
            << "ann, Ann Smith"
            << "Telegram Desktop, Element" << QStringList{"ann", "Ann Smith"}
            << QStringList{"Telegram Desktop", "Element"};
        QTest::newRow("emptied") << ""
                                 << " "
                                 << ""
                                 << "" << QStringList{} << QStringList{};
    }
    void nameListsAreStoredByOKAndInForce()
    {
        QFETCH(QString, typedNames);
        QFETCH(QString, typedApps);
        QFETCH(QString, storedNames);
        QFETCH(QString, storedApps);
        QFETCH(QStringList, names);
        QFETCH(QStringList, apps);
        SetupRig rig;
        rig.open();
        rig.control<QLineEdit>("txtMyNames")->setText(typedNames);
        rig.control<QLineEdit>("txtNotifyApps")->setText(typedApps);
        rig.clickOK();
        QVERIFY(!rig.frm->isVisible());
        QCOMPARE(rig.onDisk("MyNames"), storedNames);
        QCOMPARE(rig.onDisk("NotifyApps"), storedApps);
        QCOMPARE(rig.options.myNames, names);
        QCOMPARE(rig.options.notifyApps, apps);
        // What was stored is what the next start reads.
        Options next;
        next.loadMirrors(IniSettingsStore(rig.fileName));
        QCOMPARE(next.myNames, names);
        QCOMPARE(next.notifyApps, apps);
    }

    // "Any chat program"'s list: stored by OK, tidied; untouched, not stored.
    void chatProgramsAreShownAndStored()
    {
        SetupRig rig;
        rig.open();
        QLineEdit *programs = rig.control<QLineEdit>("txtChatApps");
        QVERIFY(programs->text().startsWith(QStringLiteral("Chromium, ")));
        QVERIFY(!programs->text().contains(QStringLiteral("terminal")));
        programs->setText(QStringLiteral(" Chromium ,,xfce4-terminal "));
        rig.clickOK();
        QCOMPARE(rig.onDisk("ChatApps"), QStringLiteral("Chromium, xfce4-terminal"));
        QCOMPARE(rig.options.chatApps, (QStringList{"Chromium", "xfce4-terminal"}));
        Options next;
        next.loadMirrors(IniSettingsStore(rig.fileName));
        QCOMPARE(next.chatApps, (QStringList{"Chromium", "xfce4-terminal"}));
        SetupRig untouched;
        untouched.open();
        untouched.clickOK();
        QCOMPARE(untouched.onDisk("ChatApps"), QStringLiteral("<absent>"));
        QVERIFY(untouched.options.chatApps.contains(QStringLiteral("Firefox")));
    }

    void nameListsAreNotStoredByTheCloseBox()
    {
        SetupRig rig;
        rig.open();
        rig.control<QLineEdit>("txtMyNames")->setText(QStringLiteral("ann"));
        rig.control<QLineEdit>("txtNotifyApps")->setText(QStringLiteral("Dino"));
        rig.frm->close();
        QCOMPARE(rig.onDisk("MyNames"), QStringLiteral("<absent>"));
        QCOMPARE(rig.onDisk("NotifyApps"), QStringLiteral("<absent>"));
        QVERIFY(rig.options.myNames.isEmpty());
        QVERIFY(rig.options.notifyApps.contains(QStringLiteral("Telegram Desktop")));
    }

    void speechEngineChoice_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("onDisk");
        QTest::addColumn<QStringList>("messages");
        const QStringList restart{
            QStringLiteral("Please restart application to speak with the speech engine chosen.")};
        QTest::newRow("default kept") << "<absent>" << 0 << 0 << "<absent>" << QStringList{};
        QTest::newRow("service chosen") << "<absent>" << 0 << 1 << "1" << restart;
        QTest::newRow("service kept") << "1" << 1 << 1 << "1" << QStringList{};
        QTest::newRow("back to built in") << "1" << 1 << 0 << "0" << restart;
        QTest::newRow("unknown value reads as built in") << "7" << 0 << 0 << "7" << QStringList{};
    }
    void speechEngineChoice()
    {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        QFETCH(int, chosen);
        QFETCH(QString, onDisk);
        QFETCH(QStringList, messages);
        SetupRig rig;
        if (stored != u"<absent>")
            rig.stored(QStringLiteral("Engine"), stored);
        rig.open();
        auto *engine = rig.control<QComboBox>("cboEngine");
        QVERIFY(engine);
        QCOMPARE(engine->count(), 2);
        QCOMPARE(engine->itemText(0), QStringLiteral("espeak-ng (built in)"));
        QCOMPARE(engine->itemText(1), QStringLiteral("Desktop speech service"));
        QCOMPARE(engine->currentIndex(), shown);
        engine->setCurrentIndex(chosen);
        rig.clickOK();
        QCOMPARE(rig.onDisk("Engine"), onDisk);
        QCOMPARE(rig.prompts.texts(), messages);
    }

    void proxyChanges_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("storedPort");
        QTest::addColumn<int>("currentPort");
        QTest::addColumn<bool>("closed");
        const QString restart = QStringLiteral("Please restart application after setting proxy information.");
        QTest::newRow("unchanged: no message") << ""
                                               << "1080" << QStringList{} << "<absent>" << 1080 << true;
        QTest::newRow("port 1080 to 8080") << ""
                                           << "8080" << QStringList{restart} << "8080" << 8080 << true;
        QTest::newRow("host set") << "proxy.example.org"
                                  << "1080" << QStringList{restart} << "1080" << 1080 << true;
        QTest::newRow("port emptied") << ""
                                      << "" << QStringList{restart} << "" << 0 << true;
        QTest::newRow("port too large")
            << "proxy.example.org"
            << "99999999999"
            << QStringList{QStringLiteral("The proxy port must be a number from 0 to 65535.")} << "<absent>"
            << 1080 << false;
    }
    void proxyChanges()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QStringList, messages);
        QFETCH(QString, storedPort);
        QFETCH(int, currentPort);
        QFETCH(bool, closed);
        SetupRig rig;
        rig.open();
        rig.control<QLineEdit>("txtZip")->setText(QStringLiteral("60601"));
        rig.control<QLineEdit>("txtHost")->setText(host);
        rig.control<QLineEdit>("txtPort")->setText(port);
        rig.clickOK();
        QCOMPARE(rig.prompts.texts(), messages);
        QCOMPARE(rig.onDisk("ProxyPort"), storedPort);
        QCOMPARE(rig.options.currentProxyPort, currentPort);
        QCOMPARE(!rig.frm->isVisible(), closed);
        QCOMPARE(rig.onDisk("Zip"), closed ? QStringLiteral("60601") : QStringLiteral("<absent>"));
        QCOMPARE(rig.onDisk("MTimer"), closed ? QStringLiteral("250") : QStringLiteral("<absent>"));
        if (closed)
            QCOMPARE(rig.onDisk("ProxyHost"), messages.isEmpty() ? QStringLiteral("<absent>") : host);
    }

    void quickHelpShowsItsTextsAndMarksTheFirstRun()
    {
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("settings.ini"));
        IniSettingsStore store(fileName);
        RecordingOpener opener;
        ScriptedPrompts prompts;
        QuickHelpDialog frm(store, opener, prompts, QStringLiteral("file:///opt/vocalia/bin/site"));
        QCOMPARE(IniSettingsStore(fileName).readSetting(QStringLiteral("QHShow"), QString()),
                 QStringLiteral("1"));
        QCOMPARE(frm.windowTitle(), QStringLiteral("Vocalia! - Quick Help"));
        const QTabWidget *tabs = frm.findChild<QTabWidget *>(QStringLiteral("SSTab1"));
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(1), QStringLiteral("&Additional Features"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Disable Sounds"));

        QStringList shown;
        for (const QLabel *label : frm.findChildren<QLabel *>())
            shown << label->text();
        for (const QString &expected :
             {QStringLiteral("Choose Program"), QStringLiteral("Assigning Voices"),
              QStringLiteral("Using Acronyms"), QStringLiteral("Speak Document"),
              QStringLiteral("Type-n-Text"), QStringLiteral("Translation Dictionaries"),
              QStringLiteral("Important (Regarding Sounds)"), QStringLiteral("Quick Help"),
              QStringLiteral(
                  "To assign a voice to a buddy simply select the buddy, select voice, adjust pitch or "
                  "speed and then press TEST to test the sound of the voice.  When you want to save the "
                  "voice to your buddy, press SAVE."),
              QStringLiteral(
                  "Acronyms are short terms often used in chat rooms and on the Internet.  This option "
                  "will allow Vocalia! to correctly speak all incoming acronyms.  For example, if "
                  "someone types LOL, then Vocalia! will say 'hahahahah laughing out loud.\" "),
              QStringLiteral(
                  "Don't forget to disable your Instant Messenger sounds on AOL, MSN, etc, otherwise you "
                  "will hear a beep before, after or during speech.  In most cases you can enter an "
                  "\"Options\" or \"Preferences\" menu and uncheck the play sound options.")})
            QVERIFY2(shown.contains(expected), qPrintable(expected));

        // "Need more help?" opens the support page shipped with the program.
        QLabel *link = frm.findChild<QLabel *>(QStringLiteral("Label8"));
        QVERIFY(link->text().contains(QStringLiteral("Need more help?")));
        Q_EMIT link->linkActivated(QStringLiteral("support"));
        QCOMPARE(opener.targets, QStringList{QStringLiteral("file:///opt/vocalia/bin/site/mailform.htm")});
        QVERIFY(prompts.messages.isEmpty());
        opener.succeeds = false;
        Q_EMIT link->linkActivated(QStringLiteral("support"));
        QCOMPARE(prompts.texts(),
                 QStringList{QStringLiteral("Error Executing Application or File Not Found")});

        QVERIFY(frm.width() >= qRound(6030 / twipsPerPixel(frm)));
        QVERIFY(frm.height() >= qRound(5610 / twipsPerPixel(frm)));
        QCOMPARE(frm.minimumSize(), frm.maximumSize());
        frm.show();
        QTest::mouseClick(frm.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QVERIFY(!frm.isVisible());
    }

    void quickHelpLeavesAMarkAlone()
    {
        QTemporaryDir dir;
        IniSettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
        store.writeSetting(QStringLiteral("QHShow"), QStringLiteral("seen"));
        RecordingOpener opener;
        ScriptedPrompts prompts;
        QuickHelpDialog frm(store, opener, prompts, QString());
        QCOMPARE(store.readSetting(QStringLiteral("QHShow"), QString()), QStringLiteral("seen"));
    }

    void aboutKeepsItsSize()
    {
        AboutDialog frm;
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        const QSize size(qRound(5700 / twipsPerPixel(frm)), qRound(3000 / twipsPerPixel(frm)));
        QCOMPARE(frm.size(), size);
        frm.resize(size * 2);
        QCOMPARE(frm.size(), size);
        frm.resize(size / 2);
        QCOMPARE(frm.size(), size);
        QCOMPARE(frm.windowTitle(), QStringLiteral("About"));
        QVERIFY(!(frm.windowFlags() & Qt::WindowCloseButtonHint));
        // The picture sits centred at the top.
        const QLabel *picture = frm.findChild<QLabel *>(QStringLiteral("picSplash"));
        QVERIFY(qAbs(picture->geometry().center().x() - frm.width() / 2) <= 1);
        QVERIFY(picture->geometry().bottom() < frm.findChild<QPushButton *>()->geometry().top());
        QTest::mouseClick(frm.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QVERIFY(!frm.isVisible());
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"

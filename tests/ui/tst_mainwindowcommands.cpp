// The main window's commands: its menus and toolbar, the lists and the
// sliders, and what they do.
#include "mainwindowrig.h"
#include "support/scriptedchatwatch.h"

using namespace vocalia;
using namespace vocalia::test;

namespace {
using Rig = MainWindowRig;
} // namespace

class TestMainWindowCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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
        QCOMPARE(entries,
                 QStringList({"AOL Instant Messenger", "AOL IM Chat Room", "ClipBoard", "MSN Messenger",
                              "Pidgin", "Konversation", "Desktop notifications", "Any chat program"}));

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
        // The toolbar's drop-down offers it too, before "Any chat program".
        const QList<QAction *> dropDown = sourceButton->menu()->actions();
        QCOMPARE(dropDown.at(dropDown.size() - 2)->text(), QStringLiteral("Desktop notifications"));

        // Any chat program: the same, kept as the choice.
        menu->actions()[7]->trigger();
        QCOMPARE(sourceButton->text(), QStringLiteral("Any chat program"));
        for (int i = 0; i < 8; ++i)
            QCOMPARE(menu->actions()[i]->isChecked(), i == 7);
        QCOMPARE(rig.store.values.value(QStringLiteral("TB")), QStringLiteral("Any chat program"));
        QCOMPARE(dropDown.last()->text(), QStringLiteral("Any chat program"));
    }

    // "Any chat program": the buddy's menu leaves the conversation the buddy
    // was heard in out; other sources' buddies have no such entry.
    void buddyMenuLeavesAConversationOut()
    {
        Rig rig;
        rig.store.values.insert(QStringLiteral("TB"), QStringLiteral("Any chat program"));
        rig.store.values.insert(QStringLiteral("ChatApps"), QStringLiteral("Chromium"));
        ScriptedChatWatch chats;
        MainWindow &frm = rig.load();
        Program &program = frm.program();
        program.addChatWatch(&chats);
        program.pollSource();
        chats.say(QStringLiteral("Chromium"), QStringLiteral("#news"), QStringLiteral("bot"),
                  QStringLiteral("headline"));
        program.pollSource();
        QCOMPARE(program.buddyList.text(0), QStringLiteral("bot"));
        auto *buddies = frm.findChild<QListView *>(QStringLiteral("lstBuddies"));
        const auto menuEntries = [buddies](const char *choose) {
            QStringList entries;
            QTimer::singleShot(0, buddies, [&entries, choose] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                QVERIFY(menu);
                for (QAction *action : menu->actions())
                    entries << action->text();
                if (QAction *chosen = menu->findChild<QAction *>(QString::fromLatin1(choose)))
                    chosen->trigger();
                menu->close();
            });
            const QRect r = buddies->visualRect(buddies->model()->index(0, 0));
            Q_EMIT buddies->customContextMenuRequested(r.center());
            return entries;
        };
        QCOMPARE(menuEntries("menuLeaveOutConversation"),
                 (QStringList{"Spoken name…", "Do not read this conversation", "Do not read Chromium"}));
        QCOMPARE(rig.store.values.value(QStringLiteral("ChatLeftOut")), QStringLiteral("Chromium\t#news"));

        program.chooseSource(QStringLiteral("ClipBoard"));
        QCOMPARE(menuEntries(""), QStringList{"Spoken name…"});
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

QTEST_MAIN(TestMainWindowCommands)
#include "tst_mainwindowcommands.moc"

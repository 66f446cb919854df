#pragma once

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

namespace vocalia::test {

// The main window on stand-ins: a recording engine, an in-memory desktop,
// clipboard and settings, scripted message boxes.
struct MainWindowRig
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

    MainWindowRig()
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
        // The source is chosen once the greeting has been said.
        SpeechQueue &queue = frm->program().speechQueue();
        for (int i = 0; i < 1000 && !queue.isIdle() && !frm->closed(); ++i)
            queue.checkEngine();
        return *frm;
    }
    double twips() const { return twipsPerPixelOf(frm.get()); }
};

} // namespace vocalia::test

// Draws every window of this module into PNG files in the given folder, to
// be looked at: window_screenshots OUTDIR
#include "base/options.h"
#include "base/runstate.h"
#include "buddies/currentsource.h"
#include "platform/qteventpump.h"
#include "sources/aolim/aolimsource.h"
#include "sources/clipboard/clipboardsource.h"
#include "sources/konversation/konversationsource.h"
#include "sources/msn/msnsource.h"
#include "sources/notifications/notificationssource.h"
#include "sources/pidgin/pidginsource.h"
#include "support/memoryclipboard.h"
#include "support/memorydesktop.h"
#include "support/memorysettingsstore.h"
#include "support/recordingopener.h"
#include "support/recordingspeech.h"
#include "support/scriptedprompts.h"
#include "ui/aboutdialog.h"
#include "ui/artwork.h"
#include "ui/mainwindow.h"
#include "ui/quickhelpdialog.h"
#include "ui/setupdialog.h"
#include "ui/textwindow.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTabWidget>
#include <QTest>

using namespace vocalia;
using namespace vocalia::test;

namespace {
// Set once by main before the first picture is taken; save and saveToolbarPictures build their
// file paths from it.
QString outDir;

// Leaves the window visible afterwards, so saveTabs can call this repeatedly on one window:
// showing it again changes nothing and only the new content is grabbed.
void save(QWidget &w, const QString &name)
{
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    // Keeps the event loop running for 200 ms after exposure, so that queued layout, paint and
    // timer events are handled before the grab.
    QTest::qWait(200);
    w.grab().save(QDir(outDir).filePath(name + QStringLiteral(".png")));
}

// Needs a QTabWidget with the object name SSTab1 somewhere below w, because the result of the
// lookup is used directly. Each picture shows the whole window, not just the page. Files are
// numbered from 1: index 0 of "setup" becomes setup-1.png.
void saveTabs(QWidget &w, const QString &name)
{
    auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("SSTab1"));
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        save(w, name + QStringLiteral("-%1").arg(i + 1));
    }
}

void saveToolbarPictures()
{
    const QList<ToolbarPicture> pictures = {
        ToolbarPicture::Sources, ToolbarPicture::Test,    ToolbarPicture::Stop,     ToolbarPicture::Save,
        ToolbarPicture::Mute,    ToolbarPicture::Weather, ToolbarPicture::Translate};
    // The sheet is 576 by 360 pixels, eight columns of 72. The seven toolbar pictures start at x =
    // 8, 80 and so on up to 440, and the program icon takes the eighth column. An eighth toolbar
    // picture would need a wider sheet.
    QImage sheet(QSize(8 * 72, 5 * 72), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the background must be filled before the icons
    // are drawn over it.
    sheet.fill(QColor(0xe8, 0xe8, 0xe8));
    QPainter p(&sheet);
    int x = 8;
    for (const ToolbarPicture picture : pictures) {
        const QIcon icon = toolbarIcon(picture);
        p.drawPixmap(x, 8, icon.pixmap(QSize(16, 16), 1.0));
        p.drawPixmap(x, 32, icon.pixmap(QSize(24, 24), 1.0));
        // The pixmap carries a pixel ratio of 2 while the sheet has 1, so it is drawn 24 units
        // wide, the same as the row above.
        p.drawPixmap(x, 64, icon.pixmap(QSize(24, 24), 2.0)); // a high-density screen: 48 real pixels
        p.drawPixmap(x, 120, icon.pixmap(QSize(64, 64), 1.0));
        p.drawPixmap(x, 200, icon.pixmap(QSize(24, 24), 1.0, QIcon::Disabled));
        x += 72;
    }
    // Here x is 8 + 7 * 72 = 512, so the 64 pixel icon below ends exactly at the right edge, 576.
    p.drawPixmap(x, 8, programIcon().pixmap(QSize(16, 16)));
    p.drawPixmap(x, 32, programIcon().pixmap(QSize(48, 48)));
    p.drawPixmap(x, 120, programIcon().pixmap(QSize(64, 64)));
    // The buddy list's pictures along the bottom, small and at twice the density.
    x = 8;
    for (const int picture :
         {AolImSource.senderPicture, MsnSource.senderPicture, ClipBoardSource.picture,
          PidginSource.senderPicture, KonversationSource.senderPicture, NotificationsSource.senderPicture}) {
        p.drawPixmap(x, 250, buddyIcon(picture).pixmap(QSize(16, 16), 1.0));
        p.drawPixmap(x, 280, buddyIcon(picture).pixmap(QSize(16, 16), 2.0));
        p.drawPixmap(x + 24, 250, buddyIcon(picture).pixmap(QSize(48, 48), 1.0));
        // The large picture starts 24 to the right and is 48 wide, so 88 leaves a gap of 16. The
        // sixth entry starts at 448 and ends at 520, inside the sheet.
        x += 88;
    }
    // Painting has to finish before the image is written, and p itself lives until the function
    // returns.
    p.end();
    sheet.save(QDir(outDir).filePath(QStringLiteral("toolbar-pictures.png")));
}

// The main window on the clipboard, with senders met from each program.
void saveMainWindow()
{
    MemorySettingsStore store;
    store.values.insert(QStringLiteral("QHShow"), QStringLiteral("1"));
    RecordingSpeech speech;
    speech.readsUntilDone = 1;
    QtEventPump pump;
    ScriptedPrompts prompts;
    MemoryDesktop desktop;
    MemoryClipboard clipboard;
    MainWindow frm(store, speech, pump, prompts, Desktop{desktop, desktop, clipboard},
                   VersionRecord{5, 1, 2});
    frm.load();
    Program &program = frm.program();
    program.chooseSource(ClipBoardSource.caption.toString());
    // Only the first entry names std::pair; the braced ones after it take their type from it, so
    // whichever entry comes first must keep the name.
    for (const auto &[sender, picture] : {std::pair{"Alice", AolImSource.senderPicture},
                                          {"Bob", MsnSource.senderPicture},
                                          {"Carol", PidginSource.senderPicture},
                                          {"Dave", KonversationSource.senderPicture},
                                          {"Erin", NotificationsSource.senderPicture}})
        program.voices().addSender(QString::fromLatin1(sender), picture);
    save(frm, QStringLiteral("mainwindow-senders"));
}
} // namespace

int main(int argc, char **argv)
{
    // Must exist before any widget or pixmap is created.
    QApplication app(argc, argv);
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // Creates missing parent folders too, and accepts a folder that already exists.
    QDir().mkpath(outDir);

    MemorySettingsStore store;
    // Stored before loadMirrors reads the store and before the setup window is built from both.
    store.values.insert(QStringLiteral("Zip"), QStringLiteral("90210"));
    Options options;
    options.loadMirrors(store);
    ScriptedPrompts prompts;
    RecordingOpener opener;
    RunState state;

    SetupDialog setup(options, store, prompts, [](int) {});
    saveTabs(setup, QStringLiteral("setup"));
    QuickHelpDialog help(store, opener, prompts, QString());
    saveTabs(help, QStringLiteral("quickhelp"));
    AboutDialog about;
    save(about, QStringLiteral("about"));
    auto *text = new TextWindow(store, state);
    text->setText(QStringLiteral("HEY ARE YOU COMING TO THE PARTY TONIGHT? I WILL BE THERE AT NINE, "
                                 "laughing out loud"));
    save(*text, QStringLiteral("textwindow"));
    saveToolbarPictures();
    saveMainWindow();
    return 0;
}

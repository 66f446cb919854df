// Draws every window of this module into PNG files in the given folder, to
// be looked at: window_screenshots OUTDIR
#include "base/options.h"
#include "base/runstate.h"
#include "support/memorysettingsstore.h"
#include "support/recordingopener.h"
#include "support/scriptedprompts.h"
#include "ui/aboutdialog.h"
#include "ui/artwork.h"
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
// Set once in main() before the first picture is saved; the helpers below all read it.
QString outDir;

// The result of the wait is ignored, so a picture is taken even if the window is never reported as
// exposed. The extra 200 ms lets late layout and painting settle. grab() renders the widget
// itself, without the window frame.
void save(QWidget &w, const QString &name)
{
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    QTest::qWait(200);
    w.grab().save(QDir(outDir).filePath(name + QStringLiteral(".png")));
}

// Only the current page is visible, so each is selected and saved in turn. File numbers start at
// 1: index 0 of "setup" becomes setup-1.png.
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
    // Eight columns of 72 pixels: seven toolbar pictures and the program icon. That last one
    // starts at 8 + 7 * 72 = 512, so its 64 pixel size just reaches the right edge at 576.
    QImage sheet(QSize(8 * 72, 5 * 72), QImage::Format_ARGB32);
    sheet.fill(QColor(0xe8, 0xe8, 0xe8));
    QPainter p(&sheet);
    int x = 8;
    for (const ToolbarPicture picture : pictures) {
        const QIcon icon = toolbarIcon(picture);
        p.drawPixmap(x, 8, icon.pixmap(QSize(16, 16), 1.0));
        p.drawPixmap(x, 32, icon.pixmap(QSize(24, 24), 1.0));
        p.drawPixmap(x, 64, icon.pixmap(QSize(24, 24), 2.0)); // a high-density screen: 48 real pixels
        p.drawPixmap(x, 120, icon.pixmap(QSize(64, 64), 1.0));
        p.drawPixmap(x, 200, icon.pixmap(QSize(24, 24), 1.0, QIcon::Disabled));
        x += 72;
    }
    p.drawPixmap(x, 8, programIcon().pixmap(QSize(16, 16)));
    p.drawPixmap(x, 32, programIcon().pixmap(QSize(48, 48)));
    p.drawPixmap(x, 120, programIcon().pixmap(QSize(64, 64)));
    // Painting has to end before the image is saved.
    p.end();
    sheet.save(QDir(outDir).filePath(QStringLiteral("toolbar-pictures.png")));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(outDir);

    // Settings are kept in memory, so no settings file is needed. The value goes in before
    // loadMirrors() reads the store.
    MemorySettingsStore store;
    store.values.insert(QStringLiteral("Zip"), QStringLiteral("90210"));
    Options options;
    options.loadMirrors(store);
    ScriptedPrompts prompts;
    RecordingOpener opener;
    RunState state;

    // The dialogs are declared after the objects they are given, so they are destroyed first.
    SetupDialog setup(options, store, prompts, [](int) {});
    saveTabs(setup, QStringLiteral("setup"));
    QuickHelpDialog help(store, opener, prompts, QString());
    saveTabs(help, QStringLiteral("quickhelp"));
    AboutDialog about;
    save(about, QStringLiteral("about"));
    // On the heap, unlike the dialogs, because this window destroys itself when closed. Here it
    // stays open until the program ends.
    auto *text = new TextWindow(store, state);
    text->setText(QStringLiteral("HEY ARE YOU COMING TO THE PARTY TONIGHT? I WILL BE THERE AT NINE, "
                                 "laughing out loud"));
    save(*text, QStringLiteral("textwindow"));
    saveToolbarPictures();
    return 0;
}

#include "ui/mainwindow.h"

#include "base/eventpump.h"
#include "base/externalopener.h"
#include "base/makersite.h"
#include "base/settingskeys.h"
#include "base/settingsstore.h"
#include "base/speechcontrol.h"
#include "base/userprompts.h"
#include "shell/mainlayout.h"
#include "ui/aboutdialog.h"
#include "ui/artwork.h"
#include "ui/dictionaryeditor.h"
#include "ui/listview.h"
#include "ui/normalgeometry.h"
#include "ui/quickhelpdialog.h"
#include "ui/setupdialog.h"
#include "ui/sliderbinding.h"
#include "ui/splashscreen.h"
#include "ui/textwindow.h"
#include "ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

namespace vocalia {

MainWindow::MainWindow(SettingsStore &settings, SpeechControl &speech, EventPump &pump, UserPrompts &prompts,
                       Desktop desktop, VersionRecord version, const QString &dictionaryFolder,
                       QWidget *parent)
    : QMainWindow(parent), m_prompts(prompts),
      m_program(std::make_unique<Program>(settings, speech, pump, prompts, *this, desktop, dictionaryFolder)),
      m_startUp(*m_program, version), m_close(*m_program, m_startUp),
      m_documentSpeaker(m_program->state(), prompts, m_program->speaker(), *this)
{
    m_program->setEngineCheck(nullptr, &m_opener);
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(ProgramIcon());
    buildMenus();
    buildToolbar();
    buildControls();
    buildTray();
    m_normalGeometry = new NormalGeometry(this);
    connect(m_program.get(), &Program::startMinimizedRequested, this,
            [this] { setWindowState(windowState() | Qt::WindowMinimized); });
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addSeparator();
    QAction *open = file->addAction(QStringLiteral("&Speak Document"));
    open->setObjectName(QStringLiteral("menuOpen"));
    connect(open, &QAction::triggered, this, [this] { m_documentSpeaker.SpeakDocument(); });
    QAction *timeTemp = file->addAction(QStringLiteral("Speak Time and Temperature"));
    timeTemp->setObjectName(QStringLiteral("menuTimeTemp"));
    timeTemp->setShortcut(Qt::Key_F2);
    connect(timeTemp, &QAction::triggered, this,
            [this] { m_program->timeAndTemperature().SpeakTimeAndTemperature(); });
    connect(&m_program->timeAndTemperature(), &extras::TimeAndTemperature::TimeTempEnabled, timeTemp,
            &QAction::setEnabled);
    QAction *type = file->addAction(QStringLiteral("Type-n-speak"));
    type->setObjectName(QStringLiteral("menuType"));
    type->setShortcut(Qt::Key_F3);
    connect(type, &QAction::triggered, this, [this] { m_program->typeNSpeak().menuType_Click(); });
    file->addSeparator();
    QAction *translate = file->addAction(QStringLiteral("&Edit Translations"));
    translate->setObjectName(QStringLiteral("menuTranslate"));
    connect(translate, &QAction::triggered, this, [this] {
        m_program->editTranslations([this](const QString &folder) {
            DictionaryEditor editor(folder, m_dictionarySortOrder, m_prompts, m_editorSpeechFactory, this);
            editor.exec();
        });
    });
    QAction *setup = file->addAction(QStringLiteral("&Setup"));
    setup->setObjectName(QStringLiteral("menuSetup"));
    connect(setup, &QAction::triggered, this, [this] {
        Program &program = *m_program;
        SetupDialog dialog(
            program.options(), program.settings(), program.prompts(),
            [&program](int ms) { program.setPollInterval(ms); }, this);
        dialog.exec();
    });
    file->addSeparator();
    QAction *exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("menuExit"));
    exit->setShortcut(Qt::Key_F12);
    connect(exit, &QAction::triggered, this, &QWidget::close);

    buildSourceMenu();

    QMenu *voice = menuBar()->addMenu(QStringLiteral("&Voice"));
    QAction *stop = voice->addAction(QStringLiteral("&Stop"));
    stop->setObjectName(QStringLiteral("menuVStop"));
    stop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(stop, &QAction::triggered, this, [this] { m_program->stopSpeaking(); });
    buildVoiceCommands(voice);
    voice->addSeparator();
    m_showTextWindow = voice->addAction(QStringLiteral("Show Text &Window"));
    m_showTextWindow->setObjectName(QStringLiteral("menutext"));
    m_showTextWindow->setCheckable(true);
    connect(m_showTextWindow, &QAction::triggered, this, &MainWindow::showTextWindow);
    QAction *repeat = voice->addAction(QStringLiteral("Repeat Last Text Spoken"));
    repeat->setObjectName(QStringLiteral("menuRepeat"));
    repeat->setShortcut(Qt::Key_F5);
    connect(repeat, &QAction::triggered, this, [this] { m_program->speaker().menuRepeat(); });
    voice->addSeparator();
    QAction *more = voice->addAction(QStringLiteral("Download More Voices"));
    more->setObjectName(QStringLiteral("menuDownloadMore"));
    connect(more, &QAction::triggered, this, [this] {
        m_prompts.MessageBox(QStringLiteral("Please restart Vocalia! after installing voices to use them."),
                             UserPrompts::Icon::Information);
        OpenExternal(m_opener, m_prompts, MakerPage(MakerSite(), QString::fromUtf16(site::AddVoices)));
    });
    buildHelpMenu();
}

void MainWindow::buildHelpMenu()
{
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction *quick = help->addAction(QStringLiteral("&Quick Help"));
    quick->setObjectName(QStringLiteral("menuHelp2"));
    quick->setShortcut(Qt::Key_F1);
    connect(quick, &QAction::triggered, this, &MainWindow::showQuickHelp);
    const auto page = [this](const QString &target) { OpenExternal(m_opener, m_prompts, target); };
    QAction *demo = help->addAction(QStringLiteral("&Online Demo"));
    demo->setObjectName(QStringLiteral("menuDemo"));
    connect(demo, &QAction::triggered, this,
            [page] { page(MakerProductPage(MakerSite(), QString::fromUtf16(site::Demo), ProductCode())); });
    QAction *support = help->addAction(QStringLiteral("&Support"));
    support->setObjectName(QStringLiteral("menuSupport"));
    connect(support, &QAction::triggered, this,
            [page] { page(MakerPage(MakerSite(), QString::fromUtf16(site::Support))); });
    help->addSeparator();
    QAction *visit = help->addAction(QStringLiteral("&Visit Quillfen"));
    visit->setObjectName(QStringLiteral("menuVisit"));
    connect(visit, &QAction::triggered, this,
            [page] { page(MakerProductPage(MakerSite(), QString::fromUtf16(site::About), ProductCode())); });
    help->addSeparator();
    QAction *about = help->addAction(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("menuAbout"));
    connect(about, &QAction::triggered, this, [this] {
        if (!m_aboutDialog) {
            m_aboutDialog = new AboutDialog(this);
            m_aboutDialog->setAttribute(Qt::WA_DeleteOnClose);
        }
        m_aboutDialog->show();
        m_aboutDialog->raise();
    });
}

void MainWindow::buildToolbar()
{
    auto *bar = addToolBar(QStringLiteral("Toolbar1"));
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(20, 20));
    // Every button should fit the narrowest window the layout allows.
    bar->setStyleSheet(QStringLiteral("QToolButton { padding: 0px 1px; }"));

    // 1: the current source, with the sources as its drop-down.
    auto *sourceButton = new QToolButton(bar);
    sourceButton->setObjectName(QStringLiteral("tbSource"));
    sourceButton->setIcon(ToolbarIcon(ToolbarPicture::Sources));
    sourceButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    sourceButton->setPopupMode(QToolButton::InstantPopup);
    sourceButton->setText(m_program->currentSource().Caption());
    auto *sourceMenu = new QMenu(sourceButton);
    const char16_t *const sourceNames[] = {sources::AolIm, sources::AolChat, sources::Msn,
                                           sources::ClipBoard};
    // A pick here is the same choice as in the "Choose Program" menu, check
    // mark included.
    for (const char16_t *source : sourceNames) {
        const QString name = QString::fromUtf16(source);
        connect(sourceMenu->addAction(name), &QAction::triggered, this,
                [this, name] { m_program->chooseSource(name); });
    }
    sourceButton->setMenu(sourceMenu);
    connect(&m_program->currentSource(), &CurrentSource::captionChanged, sourceButton, &QToolButton::setText);
    bar->addWidget(sourceButton);
    bar->addSeparator();

    const auto button = [this, bar](const QString &caption, ToolbarPicture picture, auto handler) {
        QAction *action = bar->addAction(ToolbarIcon(picture), caption);
        action->setObjectName(QStringLiteral("tb") + QString(caption).remove(QLatin1Char(' ')));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    button(QStringLiteral("Test Voice"), ToolbarPicture::Test, [this] { m_program->testVoice(); });
    button(QStringLiteral("Stop"), ToolbarPicture::Stop, [this] { m_program->stopSpeaking(); });
    QAction *save =
        button(QStringLiteral("Save"), ToolbarPicture::Save, [this] { m_program->saveBuddyVoice(); });
    QAction *mute = button(QStringLiteral("Mute"), ToolbarPicture::Mute, [this] { m_program->toggleMute(); });
    mute->setCheckable(true);
    BuddyVoices &voices = m_program->voices();
    connect(mute, &QAction::triggered, mute, [mute, &voices] {
        const QSignalBlocker block(mute);
        mute->setChecked(voices.MuteDown());
    });
    connect(&voices, &BuddyVoices::muteDownChanged, mute, [mute](bool down) {
        const QSignalBlocker block(mute);
        mute->setChecked(down);
    });
    // Save and Mute wait for a buddy to be picked.
    save->setEnabled(voices.BuddyButtonsEnabled());
    mute->setEnabled(voices.BuddyButtonsEnabled());
    connect(&voices, &BuddyVoices::buddyButtonsEnabledChanged, save, &QAction::setEnabled);
    connect(&voices, &BuddyVoices::buddyButtonsEnabledChanged, mute, &QAction::setEnabled);
    bar->addSeparator();
    QAction *weather = button(QStringLiteral("TimeTemp"), ToolbarPicture::Weather,
                              [this] { m_program->timeAndTemperature().SpeakTimeAndTemperature(); });
    connect(&m_program->timeAndTemperature(), &extras::TimeAndTemperature::TimeTempEnabled, weather,
            &QAction::setEnabled);
    bar->addSeparator();

    // 10: the translation dictionaries. A pick forgets what was read, as a
    // source switch does, and keeps the buddies' voices; it never reaches the
    // source switch, so a dictionary named like a source cannot switch it.
    auto *translateButton = new QToolButton(bar);
    translateButton->setObjectName(QStringLiteral("tbTranslate"));
    translateButton->setIcon(ToolbarIcon(ToolbarPicture::Translate));
    translateButton->setText(QStringLiteral("Translate"));
    translateButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    translateButton->setPopupMode(QToolButton::InstantPopup);
    auto *translateMenu = new QMenu(translateButton);
    const auto fillTranslateMenu = [this, translateMenu] {
        translateMenu->clear();
        const dictionaries::DictionaryMenuModel &model = m_program->translateMenu();
        for (int i = 0; i < model.EntryCount(); ++i) {
            connect(translateMenu->addAction(model.EntryText(i)), &QAction::triggered, this,
                    [this, i] { m_program->chooseDictionary(i); });
        }
    };
    // Rebuilt after the pick's own handler has returned: its action goes away.
    connect(&m_program->translateMenu(), &dictionaries::DictionaryMenuModel::changed, translateMenu,
            fillTranslateMenu, Qt::QueuedConnection);
    fillTranslateMenu();
    translateButton->setMenu(translateMenu);
    bar->addWidget(translateButton);
}

// Minimised, the window goes to the tray when the user wants that and the
// desktop has one; otherwise it stays on the task bar, within reach.
void MainWindow::buildTray()
{
    m_tray = new QSystemTrayIcon(ProgramIcon(), this);
    m_tray->setToolTip(QStringLiteral("Vocalia!") + QLatin1Char(' ') + QStringLiteral(VOCALIA_VERSION_TEXT));
    connect(m_tray, &QSystemTrayIcon::activated, this, [this] {
        m_tray->hide();
        showNormal();
        raise();
        activateWindow();
    });
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !m_tray)
        return;
    switch (TrayStepFor(ReadSetting(m_program->settings(), keys::MinimizeToTray), isMinimized(),
                        QSystemTrayIcon::isSystemTrayAvailable())) {
    case TrayStep::ShowIconAndHide:
        m_tray->show();
        QTimer::singleShot(0, this, &QWidget::hide);
        break;
    case TrayStep::RemoveIcon:
        m_tray->hide();
        break;
    case TrayStep::LeaveAlone:
        break;
    }
}

void MainWindow::showQuickHelp()
{
    QuickHelpDialog help(m_program->settings(), m_opener, m_prompts, MakerSite(), this);
    // On a virtual display nobody can close it.
    if (qEnvironmentVariableIsSet("VOCALIA_HEADLESS"))
        QTimer::singleShot(5000, &help, &QDialog::accept);
    help.exec();
}

void MainWindow::showTextWindow(bool checked)
{
    if (checked)
        OpenTextWindow();
    else if (m_textWindow)
        m_textWindow->close();
}

void MainWindow::buildVoiceCommands(QMenu *voice)
{
    QAction *test = voice->addAction(QStringLiteral("&Test"));
    test->setObjectName(QStringLiteral("menuTest"));
    test->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(test, &QAction::triggered, this, [this] { m_program->testVoice(); });
    QAction *save = voice->addAction(QStringLiteral("&Save"));
    save->setObjectName(QStringLiteral("menuSave"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, [this] { m_program->saveBuddyVoice(); });

    // The check mark shows the current buddy's mute; only the program flips it.
    QAction *mute = voice->addAction(QStringLiteral("&Mute"));
    mute->setObjectName(QStringLiteral("menuMute"));
    mute->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    mute->setCheckable(true);
    BuddyVoices &voices = m_program->voices();
    const auto showMute = [mute, &voices] {
        const QSignalBlocker block(mute);
        mute->setChecked(voices.MuteDown());
    };
    connect(mute, &QAction::triggered, this, [this, showMute] {
        m_program->toggleMute();
        showMute();
    });
    connect(&voices, &BuddyVoices::muteDownChanged, mute, showMute);
}

void MainWindow::buildSourceMenu()
{
    QMenu *menu = menuBar()->addMenu(QStringLiteral("Choose &Program"));
    menu->setObjectName(QStringLiteral("menuChooseProgram"));
    const std::pair<const char *, const char16_t *> entries[] = {
        {"AOL Instant Messenger", sources::AolIm},
        {"AOL IM Chat Room", sources::AolChat},
        {"ClipBoard", sources::ClipBoard},
        {"MSN Messenger", sources::Msn},
    };
    for (const auto &[label, name] : entries) {
        QAction *entry = menu->addAction(QString::fromLatin1(label));
        const QString source = QString::fromUtf16(name);
        entry->setObjectName(source);
        entry->setCheckable(true);
        const auto showCheck = [entry, source](const QString &checked) {
            const QSignalBlocker block(entry);
            entry->setChecked(checked == source);
        };
        connect(entry, &QAction::triggered, this, [this, source, showCheck] {
            m_program->chooseSource(source);
            showCheck(m_program->currentSource().CheckedMenu());
        });
        connect(&m_program->currentSource(), &CurrentSource::checkedMenuChanged, entry, showCheck);
    }
}

void MainWindow::buildControls()
{
    auto *central = new QWidget(this);
    const auto header = [central](const QString &caption, const char *name) {
        auto *label = new QLabel(caption, central);
        label->setObjectName(QString::fromLatin1(name));
        QFont font = label->font();
        font.setBold(true);
        font.setPointSizeF(9.75);
        label->setFont(font);
        label->setAutoFillBackground(true);
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Disabled, QPalette::WindowText));
        pal.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(pal);
        return label;
    };
    m_buddiesHeader = header(QStringLiteral("  Buddies"), "lblSearch");
    m_voiceHeader = header(QStringLiteral("  Voice"), "lblVoice");
    m_buddyList = new ListView(m_program->lstBuddies, central);
    m_buddyList->setObjectName(QStringLiteral("lstBuddies"));
    m_voiceList = new ListView(m_program->lstVoice, central);
    m_voiceList->setObjectName(QStringLiteral("lstVoice"));
    m_speedLabel = new QLabel(QStringLiteral("Speed"), central);
    QFont small = m_speedLabel->font();
    small.setPointSizeF(8);
    m_speedLabel->setFont(small);
    m_speedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pitchLabel = new QLabel(QStringLiteral("Pitch"), central);
    m_pitchLabel->setAlignment(Qt::AlignCenter);
    m_pitchLabel->setFont(small);
    m_speedSlider = new QSlider(Qt::Horizontal, central);
    m_speedSlider->setObjectName(QStringLiteral("sspeed"));
    m_pitchSlider = new QSlider(Qt::Horizontal, central);
    m_pitchSlider->setObjectName(QStringLiteral("spitch"));
    new SliderBinding(m_speedSlider, m_program->speedSlider());
    new SliderBinding(m_pitchSlider, m_program->pitchSlider());
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(true);
}

// The controls follow the window's size; the arithmetic is in
// twips, the widgets' places in pixels below the toolbar.
void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (isMinimized())
        return;
    const double t = TwipsPerPixelOf(this);
    const QToolBar *bar = findChild<QToolBar *>(QStringLiteral("Toolbar1"));
    const double toolbarTwips = bar ? bar->height() * t : MainLayout::DesignToolbarHeight;
    const MainLayout l = LayOutMainWindow(width() * t, height() * t, statusBar()->height() * t, toolbarTwips);
    // The design places count from the top of a 570-twip toolbar; the
    // central widget starts under the real one.
    const auto place = [t](QWidget *w, QRectF r) {
        r.translate(0, -MainLayout::DesignToolbarHeight);
        w->setGeometry(TwipsToPixels(r, t));
    };
    place(m_buddiesHeader, l.buddiesHeader);
    place(m_voiceHeader, l.voiceHeader);
    place(m_buddyList, l.buddyList);
    place(m_voiceList, l.voiceList);
    place(m_speedLabel, l.speedLabel);
    place(m_speedSlider, l.speedSlider);
    place(m_pitchLabel, l.pitchLabel);
    place(m_pitchSlider, l.pitchSlider);
}

void MainWindow::load()
{
    m_startUp.run(*this);
}

void MainWindow::showAfterLoad()
{
    switch (m_startUp.showingAfterLoad(windowState() & Qt::WindowMinimized,
                                       QSystemTrayIcon::isSystemTrayAvailable())) {
    case StartUpSequence::Showing::Normal:
        show();
        break;
    case StartUpSequence::Showing::TrayIconOnly:
        m_tray->show();
        break;
    case StartUpSequence::Showing::Minimized:
        showMinimized();
        break;
    }
}

bool MainWindow::usesSmallFonts() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen && qRound(screen->logicalDotsPerInchX()) == 96;
}

void MainWindow::showSplash(const std::function<void()> &work)
{
    SplashScreen splash(work, this);
    splash.exec();
}

void MainWindow::showTitle(const QString &title)
{
    setWindowTitle(title);
}

QSizeF MainWindow::screenSizeInTwips() const
{
    return ScreenSizeInTwips(this);
}

void MainWindow::placeWindow(const Placement &placement, double minimumWidth, double minimumHeight)
{
    applyPlacement(placement);
    const double t = TwipsPerPixelOf(this);
    setMinimumSize(static_cast<int>(minimumWidth / t), static_cast<int>(minimumHeight / t));
    m_normalGeometry->record();
}

Placement MainWindow::placement() const
{
    const double t = TwipsPerPixelOf(this);
    const QRect normal = m_normalGeometry->rect();
    return Placement{normal.x() * t, normal.y() * t, normal.width() * t, normal.height() * t};
}

void MainWindow::applyPlacement(const Placement &p)
{
    const double t = TwipsPerPixelOf(this);
    // Sizes beyond what any screen can show are cut back, never below one pixel.
    resize(qRound(qBound(1.0, p.width / t, 100000.0)), qRound(qBound(1.0, p.height / t, 100000.0)));
    m_normalGeometry->placeFrame(QPoint(qRound(qBound(-100000.0, p.left / t, 100000.0)),
                                        qRound(qBound(-100000.0, p.top / t, 100000.0))));
}

bool MainWindow::TextWindowWanted() const
{
    return m_showTextWindow->isChecked();
}

void MainWindow::SetTextWindowWanted(bool wanted)
{
    m_showTextWindow->setChecked(wanted);
}

void MainWindow::OpenTextWindow()
{
    if (!m_textWindow)
        m_textWindow = new TextWindow(m_program->settings(), m_program->state(), this);
    m_textWindow->show();
}

void MainWindow::ShowSpokenText(const QString &text)
{
    if (m_textWindow)
        m_textWindow->setText(text);
}

// A document's words go to the text window; one that does not exist yet is
// made without showing it.
void MainWindow::WriteWords(const QString &text)
{
    if (!m_textWindow)
        m_textWindow = new TextWindow(m_program->settings(), m_program->state(), this);
    m_textWindow->setText(text);
}

void MainWindow::SetBusyPointer(bool busy)
{
    if (busy == m_busyPointer)
        return;
    m_busyPointer = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The close is never cancelled; a second request while closing is let through.
    event->accept();
    m_close.run(*this);
}

void MainWindow::closeTextWindow()
{
    if (m_textWindow)
        m_textWindow->close();
}

void MainWindow::closeDialogs()
{
    // A dialog may refuse to go (an editor whose file cannot be written
    // asks first); the close goes on without it.
    for (int i = 0; i < 16; ++i) {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!modal)
            break;
        modal->reject();
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (qobject_cast<QDialog *>(window) && window->isVisible())
            window->close();
    }
}

void MainWindow::showNormalState()
{
    if (isMinimized() || isMaximized())
        showNormal();
}

void MainWindow::finishClose()
{
    SetBusyPointer(false);
    if (m_tray)
        m_tray->hide();
    Q_EMIT closeSequenceDone();
}

} // namespace vocalia

#include "ui/mainwindow.h"

#include "base/externalopener.h"
#include "base/makersite.h"
#include "base/transcript.h"
#include "base/userprompts.h"
#include "shell/mainlayout.h"
#include "sources/sourcelist.h"
#include "ui/aboutdialog.h"
#include "ui/dictionaryeditor.h"
#include "ui/historywindow.h"
#include "ui/maintray.h"
#include "ui/normalgeometry.h"
#include "ui/quickhelpdialog.h"
#include "ui/setupdialog.h"
#include "ui/sourcebutton.h"
#include "ui/splashscreen.h"
#include "ui/textwindow.h"
#include "ui/translatebutton.h"
#include "ui/twips.h"
#include "ui/voicepanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace vocalia {

MainWindow::MainWindow(SettingsStore &settings, SpeechControl &speech, EventPump &pump, UserPrompts &prompts,
                       Desktop desktop, VersionRecord version, const QString &dictionaryFolder,
                       QWidget *parent)
    : QMainWindow(parent), m_prompts(prompts),
      m_program(std::make_unique<Program>(settings, speech, pump, prompts, *this, desktop, dictionaryFolder)),
      m_startUp(*m_program, version), m_close(*m_program, m_startUp),
      m_documentSpeaker(m_program->state(), prompts, m_program->speechQueue(), *this)
{
    m_program->setEngineCheck(nullptr, &m_opener);
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(programIcon());
    buildCommands();
    buildMenus();
    buildToolbar();
    m_voicePanel = new VoicePanel(*m_program, this);
    setCentralWidget(m_voicePanel);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(true);
    m_tray = new MainTray(*m_program, this, statusBar(), [this] {
        m_tray->hideIcon();
        restore(Qt::WindowNoState);
    });
    m_normalGeometry = new NormalGeometry(this);
    connect(m_program.get(), &Program::startMinimizedRequested, this,
            [this] { setWindowState(windowState() | Qt::WindowMinimized); });
}

MainWindow::~MainWindow() = default;

// Every command of the window, once. The menus and the toolbar show these
// same actions, so they never disagree about what can be used.
void MainWindow::buildCommands()
{
    using C = Command;
    using P = ToolbarPicture;
    Program &p = *m_program;
    const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
    const auto alt = [](Qt::Key key) { return QKeySequence(Qt::ALT | key); };
    const auto page = [this](const char16_t *name) {
        return [this, name] { openPage(makerPage(makerSite(), QString::fromUtf16(name))); };
    };
    const auto productPage = [this](const char16_t *name) {
        return [this, name] {
            openPage(makerProductPage(makerSite(), QString::fromUtf16(name), productCode()));
        };
    };
    // clang-format off
    //         command                     object name          menu text                       shortcut         what it does                                                    toolbar button
    makeAction(C::SpeakDocument,           "menuOpen",          "&Speak Document",              {},              [this] { m_documentSpeaker.speakDocument(); });
    makeAction(C::SpeakTimeAndTemperature, "menuTimeTemp",      "Speak Time and Temperature",   Qt::Key_F2,      [&p] { p.timeAndTemperature().speakTimeAndTemperature(); },   ToolbarButton{"TimeTemp", P::Weather});
    makeAction(C::TypeAndSpeak,            "menuType",          "Type-n-speak",                 Qt::Key_F3,      [&p] { p.typeNSpeak().run(); });
    makeAction(C::EditTranslations,        "menuTranslate",     "&Edit Translations",           {},              [this] { editTranslations(); });
    makeAction(C::Setup,                   "menuSetup",         "&Setup",                       {},              [this] { openSetup(); });
    makeAction(C::Exit,                    "menuExit",          "E&xit",                        Qt::Key_F12,     [this] { close(); });
    makeAction(C::Stop,                    "menuVStop",         "&Stop",                        ctrl(Qt::Key_P), [&p] { p.stopSpeaking(); },                                    ToolbarButton{"Stop", P::Stop});
    makeAction(C::Skip,                    "menuSkip",          "S&kip",                        ctrl(Qt::Key_K), [&p] { p.skipMessage(); });
    makeAction(C::Test,                    "menuTest",          "&Test",                        ctrl(Qt::Key_T), [&p] { p.testVoice(); },                                       ToolbarButton{"Test Voice", P::Test});
    makeAction(C::Save,                    "menuSave",          "&Save",                        ctrl(Qt::Key_S), [&p] { p.saveBuddyVoice(); },                                  ToolbarButton{"Save", P::Save});
    makeAction(C::Mute,                    "menuMute",          "&Mute",                        ctrl(Qt::Key_M), [&p] { p.toggleMute(); },                                      ToolbarButton{"Mute", P::Mute});
    makeAction(C::ShowTextWindow,          "menutext",          "Show Text &Window",            {},              [this] { showTextWindow(action(C::ShowTextWindow)->isChecked()); });
    makeAction(C::RepeatLastText,          "menuRepeat",        "Repeat Last Text Spoken",      Qt::Key_F5,      [&p] { p.repeatLastText(); });
    makeAction(C::PreviousMessage,         "menuPrevious",      "&Previous Message",            alt(Qt::Key_Left),  [&p] { p.previousMessage(); });
    makeAction(C::NextMessage,             "menuNext",          "&Next Message",                alt(Qt::Key_Right), [&p] { p.nextMessage(); });
    makeAction(C::History,                 "menuHistory",       "&History",                     {},              [this] { HistoryWindow::showFor(m_historyWindow, *m_program, this); });
    makeAction(C::DownloadMoreVoices,      "menuDownloadMore",  "Download More Voices",         {},              [this] { downloadMoreVoices(); });
    makeAction(C::QuickHelp,               "menuHelp2",         "&Quick Help",                  Qt::Key_F1,      [this] { showQuickHelp(); });
    makeAction(C::OnlineDemo,              "menuDemo",          "&Online Demo",                 {},              productPage(site::Demo));
    makeAction(C::Support,                 "menuSupport",       "&Support",                     {},              page(site::Support));
    makeAction(C::VisitMaker,              "menuVisit",         "&Visit Quillfen",              {},              productPage(site::About));
    makeAction(C::About,                   "menuAbout",         "&About",                       {},              [this] { showAbout(); });
    // clang-format on
    action(C::Mute)->setCheckable(true);
    action(C::ShowTextWindow)->setCheckable(true);
    followCommandStates();
}

QAction *MainWindow::makeAction(Command command, const char *name, const char *text, QKeySequence shortcut,
                                std::function<void()> run, std::optional<ToolbarButton> button)
{
    auto *made = new QAction(QString::fromUtf8(text), this);
    made->setObjectName(QString::fromLatin1(name));
    made->setShortcut(shortcut);
    if (button) {
        // The toolbar shows its own caption, also as the button's tip.
        made->setIconText(QString::fromUtf8(button->caption));
        made->setToolTip(made->iconText());
        made->setIcon(toolbarIcon(button->picture));
        // The menus show no pictures.
        made->setIconVisibleInMenu(false);
    }
    connect(made, &QAction::triggered, this, std::move(run));
    m_actions[static_cast<int>(command)] = made;
    return made;
}

// The program decides what can be used and what is checked; the actions
// only show it.
void MainWindow::followCommandStates()
{
    BuddyVoices &voices = m_program->voices();
    // The check mark shows the current buddy's mute; only the program flips it.
    QAction *mute = action(Command::Mute);
    const auto showMute = [mute, &voices] {
        const QSignalBlocker block(mute);
        mute->setChecked(voices.muteDown());
    };
    connect(mute, &QAction::triggered, this, showMute);
    connect(&voices, &BuddyVoices::muteDownChanged, mute, showMute);
    // Save and Mute wait for a buddy.
    for (QAction *buddyCommand : {action(Command::Save), mute}) {
        buddyCommand->setEnabled(voices.buddyButtonsEnabled());
        connect(&voices, &BuddyVoices::buddyButtonsEnabledChanged, buddyCommand, &QAction::setEnabled);
    }
    // Off while the weather is being fetched.
    connect(&m_program->timeAndTemperature(), &extras::TimeAndTemperature::timeTempEnabled,
            action(Command::SpeakTimeAndTemperature), &QAction::setEnabled);
}

void MainWindow::addToMenu(QMenu *menu, std::initializer_list<std::optional<Command>> commands)
{
    for (const std::optional<Command> &command : commands) {
        if (command)
            menu->addAction(action(*command));
        else
            menu->addSeparator();
    }
}

void MainWindow::buildMenus()
{
    using C = Command;
    constexpr std::nullopt_t separator = std::nullopt;
    addToMenu(menuBar()->addMenu(QStringLiteral("&File")),
              {separator, C::SpeakDocument, C::SpeakTimeAndTemperature, C::TypeAndSpeak, separator,
               C::EditTranslations, C::Setup, separator, C::Exit});
    buildSourceMenu();
    addToMenu(menuBar()->addMenu(QStringLiteral("&Voice")),
              {C::Stop, C::Skip, C::Test, C::Save, C::Mute, separator, C::ShowTextWindow, C::RepeatLastText,
               C::PreviousMessage, C::NextMessage, C::History, separator, C::DownloadMoreVoices});
    addToMenu(menuBar()->addMenu(QStringLiteral("&Help")),
              {C::QuickHelp, C::OnlineDemo, C::Support, separator, C::VisitMaker, separator, C::About});
}

void MainWindow::buildSourceMenu()
{
    QMenu *menu = menuBar()->addMenu(QStringLiteral("Choose &Program"));
    menu->setObjectName(QStringLiteral("menuChooseProgram"));
    const auto sources = sourceDescriptors();
    std::vector<const SourceDescriptor *> entries(sources.begin(), sources.end());
    std::ranges::sort(entries, {}, &SourceDescriptor::menuPosition);
    for (const SourceDescriptor *descriptor : entries) {
        QAction *entry = menu->addAction(descriptor->menuLabel.toString());
        const QString source = descriptor->caption.toString();
        entry->setObjectName(source);
        entry->setCheckable(true);
        const auto showCheck = [entry, source](const QString &checked) {
            const QSignalBlocker block(entry);
            entry->setChecked(checked == source);
        };
        connect(entry, &QAction::triggered, this, [this, source, showCheck] {
            m_program->chooseSource(source);
            showCheck(m_program->currentSource().checkedMenu());
        });
        connect(&m_program->currentSource(), &CurrentSource::checkedMenuChanged, entry, showCheck);
    }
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
    bar->addWidget(new SourceButton(*m_program, bar));
    bar->addSeparator();
    bar->addActions(
        {action(Command::Test), action(Command::Stop), action(Command::Save), action(Command::Mute)});
    // Stop's button drops down to Skip.
    if (auto *stop = qobject_cast<QToolButton *>(bar->widgetForAction(action(Command::Stop)))) {
        auto *stopMenu = new QMenu(stop);
        stopMenu->setObjectName(QStringLiteral("menuStopButton"));
        stopMenu->addAction(action(Command::Skip));
        stop->setMenu(stopMenu);
        stop->setPopupMode(QToolButton::MenuButtonPopup);
    }
    bar->addSeparator();
    bar->addAction(action(Command::SpeakTimeAndTemperature));
    bar->addSeparator();
    bar->addWidget(new TranslateButton(*m_program, bar));
}

// A hidden window (in the tray) gets a new native window: on X11 the old
// one would be mapped as it leaves the minimised state, before its hints
// say so, and the window manager may show it minimised again.
void MainWindow::restore(Qt::WindowStates state)
{
    if (!isVisible() && testAttribute(Qt::WA_WState_Created))
        destroy();
    setWindowState(state);
    show();
    raise();
    activateWindow();
}

// Maximised stays so.
void MainWindow::bringToFront()
{
    if (closed())
        return;
    // While loading, the window comes forward as the loading ends.
    if (!m_loadEnded) {
        m_frontWanted = true;
        return;
    }
    restore(windowState() & ~Qt::WindowMinimized);
    Transcript::instance().note(QStringLiteral("Brought to the front for another start."));
}

void MainWindow::editTranslations()
{
    m_program->editTranslations([this](const QString &folder) {
        DictionaryEditor editor(folder, m_dictionarySortOrder, m_prompts, m_editorSpeechFactory, this);
        editor.exec(); // modal, as the user sees: the dictionaries load again as it closes
    });
}

void MainWindow::openSetup()
{
    Program &program = *m_program;
    std::function<std::optional<QString>(GlobalCommand, const QString &)> chooseKey;
    if (program.globalKeysAvailable())
        chooseKey = [&program](GlobalCommand command, const QString &key) {
            return program.chooseGlobalKey(command, key);
        };
    SetupDialog dialog(
        program.options(), program.settings(), program.prompts(),
        [&program](int ms) { program.setPollInterval(ms); }, this, std::move(chooseKey),
        DesktopNotes{program.clipboardLimitation(), program.globalKeysUnavailable()});
    dialog.exec(); // modal, as the user sees: the choices apply as it closes
}

void MainWindow::showTextWindow(bool shown)
{
    if (shown)
        openTextWindow();
    else if (m_textWindow)
        m_textWindow->close();
}

void MainWindow::downloadMoreVoices()
{
    m_prompts.showMessage(QStringLiteral("Please restart Vocalia! after installing voices to use them."),
                          UserPrompts::Icon::Information);
    openPage(makerPage(makerSite(), QString::fromUtf16(site::AddVoices)));
}

void MainWindow::openPage(const QString &target)
{
    openExternal(m_opener, m_prompts, target);
}

void MainWindow::showAbout()
{
    if (!m_aboutDialog) {
        m_aboutDialog = new AboutDialog(this);
        m_aboutDialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_aboutDialog->show();
    m_aboutDialog->raise();
}

void MainWindow::showQuickHelp()
{
    QuickHelpDialog help(m_program->settings(), m_opener, m_prompts, makerSite(), this);
    // On a virtual display nobody can close it.
    if (qEnvironmentVariableIsSet("VOCALIA_HEADLESS"))
        QTimer::singleShot(5000, &help, &QDialog::accept);
    help.exec(); // start-up waits, as the user sees, until it is closed
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_tray)
        m_tray->followWindowState(isMinimized());
}

// The controls follow the window's size; the arithmetic is in twips.
void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (isMinimized())
        return;
    const double t = twipsPerPixelOf(this);
    const QToolBar *bar = findChild<QToolBar *>(QStringLiteral("Toolbar1"));
    const double toolbarTwips = bar ? bar->height() * t : MainLayout::DesignToolbarHeight;
    m_voicePanel->layOut(layOutMainWindow(width() * t, height() * t, statusBar()->height() * t, toolbarTwips),
                         t);
}

void MainWindow::load()
{
    m_startUp.run(*this);
}

void MainWindow::showAfterLoad()
{
    const bool minimized = isMinimized(), tray = QSystemTrayIcon::isSystemTrayAvailable();
    m_startUp.noteMissingTray(minimized, tray); // the window stays within reach on the task bar
    switch (m_startUp.showingAfterLoad(minimized, tray)) {
    case StartUpSequence::Showing::Normal:
        show();
        break;
    case StartUpSequence::Showing::TrayIconOnly:
        m_tray->showIcon();
        break;
    case StartUpSequence::Showing::Minimized:
        showMinimized();
        break;
    }
    m_loadEnded = true;
    if (m_frontWanted)
        bringToFront();
}

bool MainWindow::usesSmallFonts() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen && qRound(screen->logicalDotsPerInchX()) == 96;
}

void MainWindow::showSplash(const std::function<void()> &work)
{
    SplashScreen splash(work, this);
    splash.exec(); // start-up waits, as the user sees, while it shows
}

void MainWindow::showTitle(const QString &title)
{
    setWindowTitle(title);
}

QSizeF MainWindow::screenSizeInTwips() const
{
    return vocalia::screenSizeInTwips(this);
}

void MainWindow::placeWindow(const Placement &placement, double minimumWidth, double minimumHeight)
{
    applyPlacement(placement);
    const double t = twipsPerPixelOf(this);
    setMinimumSize(static_cast<int>(minimumWidth / t), static_cast<int>(minimumHeight / t));
    m_normalGeometry->record();
}

Placement MainWindow::placement() const
{
    const double t = twipsPerPixelOf(this);
    const QRect normal = m_normalGeometry->rect();
    return Placement{normal.x() * t, normal.y() * t, normal.width() * t, normal.height() * t};
}

void MainWindow::applyPlacement(const Placement &p)
{
    const double t = twipsPerPixelOf(this);
    // Sizes beyond what any screen can show are cut back, never below one pixel.
    resize(qRound(qBound(1.0, p.width / t, 100000.0)), qRound(qBound(1.0, p.height / t, 100000.0)));
    m_normalGeometry->placeFrame(QPoint(qRound(qBound(-100000.0, p.left / t, 100000.0)),
                                        qRound(qBound(-100000.0, p.top / t, 100000.0))));
}

bool MainWindow::textWindowWanted() const
{
    return action(Command::ShowTextWindow)->isChecked();
}

void MainWindow::setTextWindowWanted(bool wanted)
{
    action(Command::ShowTextWindow)->setChecked(wanted);
}

void MainWindow::openTextWindow()
{
    if (!m_textWindow)
        m_textWindow = new TextWindow(m_program->settings(), m_program->state(), this);
    m_textWindow->show();
}

void MainWindow::showSpokenText(const QString &text)
{
    if (m_textWindow)
        m_textWindow->setText(text);
}

// A document's words go to the text window; one that does not exist yet is
// made without showing it.
void MainWindow::writeWords(const QString &text)
{
    if (!m_textWindow)
        m_textWindow = new TextWindow(m_program->settings(), m_program->state(), this);
    m_textWindow->setText(text);
}

void MainWindow::setBusyPointer(bool busy)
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
    setBusyPointer(false);
    if (m_tray)
        m_tray->hideIcon();
    Q_EMIT closeSequenceDone();
}

} // namespace vocalia

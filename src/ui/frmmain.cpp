/*
 * Builds the main window's menus and controls and ties them to the Program object it owns, which
 * holds the voices, lists, sliders and settings. Menu actions call into m_program, and its signals
 * come back to keep check marks, sliders and the source label in step. Construction alone starts
 * nothing: Form_Load starts the polling timer and runs RunStartUp. On closing, closeEvent ends
 * speech and timers first and writes settings last. One text window, made on demand, serves the
 * menu, spoken text and documents. Placement is exchanged in twips and converted to pixels here.
 */
#include "ui/frmmain.h"

#include "shell/eventpump.h"
#include "shell/settingskeys.h"
#include "shell/settingsstore.h"
#include "shell/userprompts.h"
#include "speech/speechcontrol.h"
#include "dictionaries/frmtrans.h"
#include "shell/externalopener.h"
#include "shell/makersite.h"
#include "ui/artwork.h"
#include "ui/frmabout.h"
#include "ui/frmfile.h"
#include "ui/frmquickhelp.h"
#include "ui/frmsetup.h"
#include "ui/frmsplash.h"
#include "ui/listview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QWindow>

namespace vocalia {

namespace {

// Binds a slider widget to its model: the model's changes show, the user's
// moves and clicks go back to it.
void bindSlider(QSlider *slider, SliderModel &model)
{
    // Signals are blocked so that showing the model's state is not taken for a user's move and
    // sent back to it. The range is set before the value because QSlider cuts a value to its
    // current range: with a range of 0 to 10 still in place, a new value of 50 would end up as 10.
    auto show = [slider, &model] {
        const QSignalBlocker block(slider);
        slider->setRange(model.Min(), model.Max());
        slider->setValue(model.Value());
    };
    QObject::connect(&model, &SliderModel::changed, slider, show);
    // During a drag each change is passed on, even one equal to the model's value. Otherwise, for
    // keys or clicks in the groove, only a value that differs from the model's counts as a move.
    QObject::connect(slider, &QSlider::valueChanged, &model, [slider, &model](int value) {
        if (slider->isSliderDown() || value != model.Value())
            model.UserMove(value);
    });
    // The end of a drag is reported apart from the moves, so the model can tell a finished choice
    // from a passing one.
    QObject::connect(slider, &QSlider::sliderReleased, &model, [&model] { model.UserClick(); });
    // The first call fills the slider from the model, since changed has not fired for the state it
    // already has.
    show();
}

} // namespace

// m_documentSpeaker is built from parts of m_program, so m_program must be initialised first; that
// order follows the declarations in the class, not this list. Program receives this window while
// it is still under construction: m_menutext exists only after buildMenus, so TextWindowWanted and
// SetTextWindowWanted must not be called before then.
FrmMain::FrmMain(SettingsStore &settings, SpeechControl &speech, EventPump &pump, UserPrompts &prompts,
                 Desktop desktop, VersionRecord version, const QString &dictionaryFolder, QWidget *parent)
    : QMainWindow(parent), m_pump(pump), m_prompts(prompts), m_version(version),
      m_program(std::make_unique<Program>(settings, speech, pump, prompts, *this, desktop, dictionaryFolder)),
      m_documentSpeaker(m_program->state, prompts, m_program->speaker(), *this)
{
    m_program->SetEngineCheck(nullptr, &m_opener);
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(ProgramIcon());
    buildMenus();
    buildControls();
    // Adding the flag to the present state keeps the other bits, so a maximised window comes back
    // maximised when it is restored.
    connect(m_program.get(), &Program::startMinimizedRequested, this,
            [this] { setWindowState(windowState() | Qt::WindowMinimized); });
}

// The members, m_program among them, are destroyed before the base class deletes the child
// widgets. A child's destructor must therefore not reach into the program.
FrmMain::~FrmMain() = default;

void FrmMain::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addSeparator();
    QAction *open = file->addAction(QStringLiteral("&Speak Document"));
    open->setObjectName(QStringLiteral("menuOpen"));
    connect(open, &QAction::triggered, this, [this] { m_documentSpeaker.SpeakDocument(); });
    QAction *timeTemp = file->addAction(QStringLiteral("Speak Time and Temperature"));
    timeTemp->setObjectName(QStringLiteral("menuTimeTemp"));
    timeTemp->setShortcut(Qt::Key_F2);
    connect(timeTemp, &QAction::triggered, this, [this] { m_program->timeTemp.SpeakTimeAndTemperature(); });
    // Disabling the action also turns off its F2 key, so neither route can start a request while
    // it is disabled.
    connect(&m_program->timeTemp, &extras::TimeAndTemperature::TimeTempEnabled, timeTemp, &QAction::setEnabled);
    QAction *type = file->addAction(QStringLiteral("Type-n-speak"));
    type->setObjectName(QStringLiteral("menuType"));
    type->setShortcut(Qt::Key_F3);
    connect(type, &QAction::triggered, this, [this] { m_program->typeNSpeak.menuType_Click(); });
    file->addSeparator();
    QAction *translate = file->addAction(QStringLiteral("&Edit Translations"));
    translate->setObjectName(QStringLiteral("menuTranslate"));
    connect(translate, &QAction::triggered, this, [this] {
        dictionaries::frmTrans::menuTranslate_Click(this, m_program->dictionaries, m_program->lstAcro, m_lSortType,
                                                    m_program->prompts());
    });
    QAction *setup = file->addAction(QStringLiteral("&Setup"));
    setup->setObjectName(QStringLiteral("menuSetup"));
    // The dialog lives on the stack and exec blocks until it ends, so the callback's reference to
    // program stays valid. The callback hands the accepted interval to tMsg, which spares the
    // dialog from knowing the timer.
    connect(setup, &QAction::triggered, this, [this] {
        Program &program = *m_program;
        FrmSetup dialog(program.options, program.settings(), program.prompts(),
                        [&program](int ms) { program.tMsg.setInterval(ms); }, this);
        dialog.exec();
    });
    file->addSeparator();
    QAction *exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("menuExit"));
    exit->setShortcut(Qt::Key_F12);
    // Exit goes through close, so it takes the same path through closeEvent as the window's close
    // box.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu *voice = menuBar()->addMenu(QStringLiteral("&Voice"));
    QAction *stop = voice->addAction(QStringLiteral("&Stop"));
    stop->setObjectName(QStringLiteral("menuVStop"));
    stop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(stop, &QAction::triggered, this, [this] { m_program->menuVStop(); });
    buildVoiceCommands(voice);
    voice->addSeparator();
    m_menutext = voice->addAction(QStringLiteral("Show Text &Window"));
    m_menutext->setObjectName(QStringLiteral("menutext"));
    m_menutext->setCheckable(true);
    // Bound to triggered, which setChecked does not emit. SetTextWindowWanted can thus change the
    // mark without opening or closing the window.
    connect(m_menutext, &QAction::triggered, this, &FrmMain::menutext_Click);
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
    buildSourceMenu();
    buildHelpMenu();
}

void FrmMain::buildHelpMenu()
{
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction *quick = help->addAction(QStringLiteral("&Quick Help"));
    quick->setObjectName(QStringLiteral("menuHelp2"));
    quick->setShortcut(Qt::Key_F1);
    connect(quick, &QAction::triggered, this, &FrmMain::showQuickHelp);
    // The actions capture this helper by copy, because the local is gone once the menu has been
    // built.
    const auto page = [this](const QString &target) { OpenExternal(m_opener, m_prompts, target); };
    QAction *demo = help->addAction(QStringLiteral("&Online Demo"));
    demo->setObjectName(QStringLiteral("menuDemo"));
    connect(demo, &QAction::triggered, this, [page] {
        page(MakerProductPage(MakerSite(), QString::fromUtf16(site::Demo), ProductCode()));
    });
    QAction *support = help->addAction(QStringLiteral("&Support"));
    support->setObjectName(QStringLiteral("menuSupport"));
    connect(support, &QAction::triggered, this,
            [page] { page(MakerPage(MakerSite(), QString::fromUtf16(site::Support))); });
    help->addSeparator();
    QAction *visit = help->addAction(QStringLiteral("&Visit Quillfen"));
    visit->setObjectName(QStringLiteral("menuVisit"));
    connect(visit, &QAction::triggered, this, [page] {
        page(MakerProductPage(MakerSite(), QString::fromUtf16(site::About), ProductCode()));
    });
    help->addSeparator();
    QAction *about = help->addAction(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("menuAbout"));
    connect(about, &QAction::triggered, this, [this] {
        // The About window deletes itself on closing, so this test depends on m_frmAbout turning
        // null at that point. While it is open, the same window is shown and raised instead of a
        // second one being made.
        if (!m_frmAbout) {
            m_frmAbout = new FrmAbout(this);
            m_frmAbout->setAttribute(Qt::WA_DeleteOnClose);
        }
        m_frmAbout->show();
        m_frmAbout->raise();
    });
}

// Blocks until the help is closed. With VOCALIA_HEADLESS set, it is accepted after 5000 ms; the
// timer is bound to the dialog, so it does nothing if the dialog has gone sooner.
void FrmMain::showQuickHelp()
{
    FrmQuickHelp help(m_program->settings(), m_opener, m_prompts, MakerSite(), this);
    // On a virtual display nobody can close it.
    if (qEnvironmentVariableIsSet("VOCALIA_HEADLESS"))
        QTimer::singleShot(5000, &help, &QDialog::accept);
    help.exec();
}

// checked is the state after the click, as Qt flips a checkable action before it emits triggered.
// Clearing the mark with no window open does nothing.
void FrmMain::menutext_Click(bool checked)
{
    if (checked)
        OpenTextWindow();
    else if (m_frmFile)
        m_frmFile->close();
}

void FrmMain::buildVoiceCommands(QMenu *voice)
{
    QAction *test = voice->addAction(QStringLiteral("&Test"));
    test->setObjectName(QStringLiteral("menuTest"));
    test->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(test, &QAction::triggered, this, [this] { m_program->menuTest_Click(); });
    QAction *save = voice->addAction(QStringLiteral("&Save"));
    save->setObjectName(QStringLiteral("menuSave"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, [this] { m_program->menuSave_Click(); });

    // The check mark shows the current buddy's mute; only the program flips it.
    QAction *mute = voice->addAction(QStringLiteral("&Mute"));
    mute->setObjectName(QStringLiteral("menuMute"));
    mute->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    mute->setCheckable(true);
    BuddyVoices &voices = m_program->voices();
    // Copies the program's mute state to the mark, with signals blocked so that the update does
    // not look like a toggle.
    const auto showMute = [mute, &voices] {
        const QSignalBlocker block(mute);
        mute->setChecked(voices.MuteDown());
    };
    // Qt has already flipped the mark when this runs. Showing the state again afterwards puts it
    // right if menuMute_Click left the mute as it was, in which case no change signal need arrive.
    connect(mute, &QAction::triggered, this, [this, showMute] {
        m_program->menuMute_Click();
        showMute();
    });
    connect(&voices, &BuddyVoices::muteDownChanged, mute, showMute);
}

void FrmMain::buildSourceMenu()
{
    QMenu *menu = menuBar()->addMenu(QStringLiteral("Choose &Program"));
    menu->setObjectName(QStringLiteral("menuChooseProgram"));
    const std::pair<const char *, const char16_t *> entries[] = {
        {"AOL Instant Messenger", sources::AolIm},
        {"AOL IM Chat Room", sources::AolChat},
        {"ClipBoard", sources::ClipBoard},
        {"MSN Messenger", sources::Msn},
    };
    // The source name serves as object name, as the argument to ChooseSourceMenu and as the key
    // compared with CheckedMenu, so the three must stay the same string. The label is only for
    // display.
    for (const auto &[label, name] : entries) {
        QAction *entry = menu->addAction(QString::fromLatin1(label));
        const QString source = QString::fromUtf16(name);
        entry->setObjectName(source);
        entry->setCheckable(true);
        // The entries act as one exclusive group without a QActionGroup: each hears the same
        // signal and compares the name with its own. When the name becomes sources::Msn, that
        // entry is checked and the other three are cleared.
        const auto showCheck = [entry, source](const QString &checked) {
            const QSignalBlocker block(entry);
            entry->setChecked(checked == source);
        };
        // Clicking the entry that is already chosen makes Qt clear its mark. Reading CheckedMenu
        // back restores it even when the source did not change.
        connect(entry, &QAction::triggered, this, [this, source, showCheck] {
            m_program->ChooseSourceMenu(source);
            showCheck(m_program->source.CheckedMenu());
        });
        connect(&m_program->source, &CurrentSource::checkedMenuChanged, entry, showCheck);
    }
}

// The views and sliders work on models inside m_program, so it must exist before this runs. The
// buddy list spans rows 1 to 5 of column 0, beside the voice list, the two captions and the two
// sliders in column 1; another row on the right needs a larger span.
void FrmMain::buildControls()
{
    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    // Stands in for the source button of the toolbar until there is one.
    m_lblSource = new QLabel(m_program->Source(), central);
    m_lblSource->setObjectName(QStringLiteral("lblSource"));
    connect(&m_program->source, &CurrentSource::captionChanged, m_lblSource, &QLabel::setText);
    m_lstBuddies = new ListView(m_program->lstBuddies, central);
    m_lstBuddies->setObjectName(QStringLiteral("lstBuddies"));
    m_lstVoice = new ListView(m_program->lstVoice, central);
    m_lstVoice->setObjectName(QStringLiteral("lstVoice"));
    m_sspeed = new QSlider(Qt::Horizontal, central);
    m_sspeed->setObjectName(QStringLiteral("sspeed"));
    m_spitch = new QSlider(Qt::Horizontal, central);
    m_spitch->setObjectName(QStringLiteral("spitch"));
    bindSlider(m_sspeed, m_program->sspeed);
    bindSlider(m_spitch, m_program->spitch);

    grid->addWidget(m_lblSource, 0, 0);
    grid->addWidget(m_lstBuddies, 1, 0, 5, 1);
    grid->addWidget(m_lstVoice, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Speed"), central), 2, 1);
    grid->addWidget(m_sspeed, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pitch"), central), 4, 1);
    grid->addWidget(m_spitch, 5, 1);
    setCentralWidget(central);
}

// The timer starts before RunStartUp, whose dialogs run their own event loops, so polling can
// already take place while they are open.
void FrmMain::Form_Load()
{
    m_program->tMsg.start();
    RunStartUp();
    m_program->state.RichEditClass = RichEditClassFor(WindowsVersionName(m_version));
}

// Small fonts mean 96 dots per inch; rounding lets 95.9 pass, while 120 fails. With no screen the
// answer is false, so the warning appears.
bool FrmMain::UsesSmallFonts() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen && qRound(screen->logicalDotsPerInchX()) == 96;
}

// The message box, splash and quick help each block, so the steps run strictly in turn. The splash
// receives the loading of the proxy settings as a callback.
void FrmMain::RunStartUp()
{
    if (!UsesSmallFonts()) {
        m_prompts.MessageBox(QStringLiteral("Warning, this application may not visually function correctly "
                                            "with Large or non-small fonts selected in Windows"),
                             UserPrompts::Icon::Critical);
    }
    Program &program = *m_program;
    FrmSplash splash([&program] { program.options.LoadProxy(program.settings()); }, this);
    splash.exec();
    // The quick help comes up once, on the very first start; it records
    // that it was shown.
    if (ReadSetting(program.settings(), keys::QHShow).isEmpty())
        showQuickHelp();

    setWindowTitle(QStringLiteral("Vocalia!") + QStringLiteral(" v") + QStringLiteral(VOCALIA_VERSION_TEXT));
    // Placement comes before the minimum size, because setMinimumSize enlarges a window that was
    // placed too small.
    applyPlacement(PlaceMainWindow(program.settings(), placement(), screenWidthTwips(), screenHeightTwips()));
    // The layout never lets the window be smaller than 7000 x 4470 twips.
    setMinimumSize(static_cast<int>(7000 / twipsPerPixel()), static_cast<int>(4470 / twipsPerPixel()));
    program.speaker().startTimer1();
    program.GetSettings();
}

// An inch has 1440 twips, so 96 dpi gives 15 per pixel and 120 dpi gives 12. A missing screen or a
// resolution of zero counts as 96, which keeps callers from dividing by zero or infinity. The
// horizontal resolution serves both directions.
double FrmMain::twipsPerPixel() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

// Measures the whole screen, taskbar included: 1920 pixels at 96 dpi are 28800 twips. Without a
// screen the result is 0, which PlaceMainWindow then receives.
double FrmMain::screenWidthTwips() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() * twipsPerPixel() : 0;
}

double FrmMain::screenHeightTwips() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() * twipsPerPixel() : 0;
}

// Pairs the outer corner from pos with the inner size from geometry, just as move and resize in
// applyPlacement expect them; using geometry for both would shift the window by its frame on each
// save and load. A minimised or maximised window reports its normal rectangle.
Placement FrmMain::placement() const
{
    const double t = twipsPerPixel();
    const QRect normal = (isMinimized() || isMaximized()) ? normalGeometry() : geometry();
    const QPoint corner = (isMinimized() || isMaximized()) ? normal.topLeft() : pos();
    return Placement{corner.x() * t, corner.y() * t, normal.width() * t, normal.height() * t};
}

// Clamping happens before rounding, so a huge stored number cannot overflow int: 3000000 twips at
// 15 per pixel would be 200000 pixels and becomes 100000. Positions may be negative, as a screen
// can lie left of or above the primary one.
void FrmMain::applyPlacement(const Placement &p)
{
    const double t = twipsPerPixel();
    // Sizes beyond what any screen can show are cut back, never below one pixel.
    resize(qRound(qBound(1.0, p.width / t, 100000.0)), qRound(qBound(1.0, p.height / t, 100000.0)));
    move(qRound(qBound(-100000.0, p.left / t, 100000.0)), qRound(qBound(-100000.0, p.top / t, 100000.0)));
}

// Answers from the check mark, not from whether the window exists; WriteWords can create the
// window without setting the mark.
bool FrmMain::TextWindowWanted() const
{
    return m_menutext->isChecked();
}

void FrmMain::SetTextWindowWanted(bool wanted)
{
    m_menutext->setChecked(wanted);
}

// Reuses a window that WriteWords made but did not show, so its text appears at once.
void FrmMain::OpenTextWindow()
{
    if (!m_frmFile)
        m_frmFile = new FrmFile(m_program->settings(), m_program->state, this);
    m_frmFile->show();
}

// Without a text window the text is dropped here, unlike in WriteWords, which makes one.
void FrmMain::ShowSpokenText(const QString &text)
{
    if (m_frmFile)
        m_frmFile->SetText(text);
}

// A document's words go to the text window; one that does not exist yet is
// made without showing it.
void FrmMain::WriteWords(const QString &text)
{
    if (!m_frmFile)
        m_frmFile = new FrmFile(m_program->settings(), m_program->state, this);
    m_frmFile->SetText(text);
}

// Qt stacks override cursors, so each set needs one restore. The early return keeps them paired:
// true, true, false sets once and restores once, where two sets would leave the pointer busy.
void FrmMain::SetBusyPointer(bool busy)
{
    if (busy == m_busyPointer)
        return;
    m_busyPointer = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Reports how far the shutdown has come; without an observer it does nothing. It is called after
// the step it names.
void FrmMain::step(const QString &name)
{
    if (closeStepObserver)
        closeStepObserver(name);
}

void FrmMain::closeEvent(QCloseEvent *event)
{
    // The close is never cancelled; a second request while closing is let through.
    event->accept();
    if (m_closed)
        return;
    // Set before events are processed below, so a close request arriving in those rounds returns
    // early instead of running the shutdown twice.
    m_closed = true;
    m_program->BeginClose();
    step(QStringLiteral("stop speech"));
    // Handling one event can post another, so the queue is worked through three times. The timers
    // are stopped only after that.
    for (int i = 0; i < 3; ++i)
        m_pump.ProcessEvents();
    m_program->StopTimers();
    step(QStringLiteral("stop timers"));
    // Closed before the settings are written, as the text window stores its own state when it
    // closes.
    if (m_frmFile)
        m_frmFile->close();
    step(QStringLiteral("close windows"));
    SaveOnExit();
    // The override cursor belongs to the whole application and would outlast this window.
    SetBusyPointer(false);
}

// The window is restored first and events are processed, so that the window system can apply the
// normal geometry before placement reads it.
void FrmMain::SaveOnExit()
{
    if (isMinimized() || isMaximized())
        showNormal();
    if (m_frmAbout)
        m_frmAbout->close();
    m_pump.ProcessEvents();
    SaveMainWindowPlacement(m_program->settings(), placement());
    step(QStringLiteral("write placement"));
    m_program->options.SaveProxy(m_program->settings());
    step(QStringLiteral("write proxy"));
    SaveSettings();
}

void FrmMain::SaveSettings()
{
    // Taken from the check mark rather than m_frmFile, which closeEvent has already closed by now.
    WriteSetting(m_program->settings(), keys::TextWindow,
                 m_menutext->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    step(QStringLiteral("write text window"));
}

} // namespace vocalia

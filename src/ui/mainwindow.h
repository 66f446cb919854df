#pragma once

#include "base/versionrecord.h"
#include "extras/documentspeaker.h"
#include "extras/textwindowwriter.h"
#include "shell/closesequence.h"
#include "shell/closeview.h"
#include "shell/placement.h"
#include "shell/program.h"
#include "shell/startupsequence.h"
#include "shell/startupview.h"
#include "speech/speakoutview.h"
#include "ui/artwork.h"
#include "ui/qtexternalopener.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace vocalia {

class AboutDialog;
class EventPump;
class HistoryWindow;
class LanguageGuesser;
class MainTray;
class NormalGeometry;
class SettingsStore;
class SpeechControl;
class TextWindow;
class UserPrompts;
class VoicePanel;

// The main window: the start-up window of the program. Loading it runs the
// start-up sequence, closing it the close sequence; the window shows what
// they ask for. Each command is one action, shared by the menus and the
// toolbar, so both show the same enabled and checked state.
class MainWindow : public QMainWindow,
                   public SpeakOutView,
                   public extras::TextWindowWriter,
                   private StartUpView,
                   private CloseView
{
    Q_OBJECT
public:
    MainWindow(SettingsStore &settings, SpeechControl &speech, EventPump &pump, UserPrompts &prompts,
               Desktop desktop, VersionRecord version, const QString &dictionaryFolder = QString(),
               QWidget *parent = nullptr);
    ~MainWindow() override;

    Program &program() { return *m_program; }
    // Makes the speech of the dictionary editor's spoken preview.
    void setEditorSpeechFactory(std::function<std::unique_ptr<SpeechControl>()> factory)
    {
        m_editorSpeechFactory = std::move(factory);
    }
    // The registry the speech engine check reads at start; none skips it.
    void setRegistry(Registry *registry) { m_program->setEngineCheck(registry, &m_opener); }
    // Where the "Desktop notifications" source reads from.
    void setNotificationWatch(NotificationWatch *watch) { m_program->setNotificationWatch(watch); }
    // Where the keys for the whole desktop are taken; none: they are not.
    void setGlobalKeys(GlobalKeys *keys) { m_program->setGlobalKeys(keys); }
    // Where the other programs' sound is lowered while speaking.
    void setSoundDucking(SoundDucking *ducking) { m_program->setSoundDucking(ducking); }
    // What tells the language of a message, to speak it in a voice of that language.
    void setLanguageGuesser(const LanguageGuesser *guesser) { m_program->setLanguageGuesser(guesser); }
    // The close sequence has run (it may run while start-up is still going).
    bool closed() const { return m_close.hasRun(); }
    CloseSequence &closeSequence() { return m_close; }

    // Runs the start-up sequence.
    void load();
    // Shows the window once loading has ended: normal, minimised, or only
    // as the tray icon when a minimised start goes to the tray.
    void showAfterLoad();
    // Out of the tray or back from minimised, then on top: another start
    // asks for the program. Asked during loading, it waits for the end.
    void bringToFront();

    // SpeakOutView
    bool textWindowWanted() const override;
    void setTextWindowWanted(bool wanted) override;
    void openTextWindow() override;
    void showSpokenText(const QString &text) override;
    void setBusyPointer(bool busy) override;
    // TextWindowWriter
    void writeWords(const QString &text) override;

Q_SIGNALS:
    // The close sequence has ended; the program may end now. Closing another
    // window, such as the text window while this one sits in the tray, never
    // ends the program.
    void closeSequenceDone();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Command {
        SpeakDocument,
        SpeakTimeAndTemperature,
        TypeAndSpeak,
        EditTranslations,
        Setup,
        Exit,
        Stop,
        Skip,
        Test,
        Save,
        Mute,
        ShowTextWindow,
        RepeatLastText,
        PreviousMessage,
        NextMessage,
        History,
        DownloadMoreVoices,
        QuickHelp,
        OnlineDemo,
        Support,
        VisitMaker,
        About,
    };
    static constexpr int CommandCount = static_cast<int>(Command::About) + 1;
    // Where a command also stands on the toolbar: its caption there.
    struct ToolbarButton
    {
        const char *caption;
        ToolbarPicture picture;
    };

    // StartUpView
    bool usesSmallFonts() const override;
    void showSplash(const std::function<void()> &work) override;
    void showQuickHelp() override;
    void showTitle(const QString &title) override;
    Placement placement() const override;
    QSizeF screenSizeInTwips() const override;
    void placeWindow(const Placement &placement, double minimumWidth, double minimumHeight) override;
    // CloseView
    void closeTextWindow() override;
    void closeDialogs() override;
    void showNormalState() override;
    void finishClose() override;

    void buildCommands();
    QAction *makeAction(Command command, const char *name, const char *text, QKeySequence shortcut,
                        std::function<void()> run, std::optional<ToolbarButton> button = std::nullopt);
    QAction *action(Command command) const { return m_actions[static_cast<int>(command)]; }
    void followCommandStates();
    void buildMenus();
    void addToMenu(QMenu *menu, std::initializer_list<std::optional<Command>> commands);
    void buildSourceMenu();
    void buildToolbar();
    void restore(Qt::WindowStates state);
    void applyPlacement(const Placement &placement);

    // The commands' work.
    void editTranslations();
    void openSetup();
    void showTextWindow(bool shown);
    void downloadMoreVoices();
    void openPage(const QString &target);
    void showAbout();

    UserPrompts &m_prompts;
    QtExternalOpener m_opener;
    std::unique_ptr<Program> m_program;
    StartUpSequence m_startUp;
    CloseSequence m_close;
    std::array<QAction *, CommandCount> m_actions{};
    QPointer<TextWindow> m_textWindow;
    QPointer<AboutDialog> m_aboutDialog;
    QPointer<HistoryWindow> m_historyWindow;
    MainTray *m_tray = nullptr;
    VoicePanel *m_voicePanel = nullptr;
    NormalGeometry *m_normalGeometry = nullptr;
    extras::DocumentSpeaker m_documentSpeaker;
    // The dictionary editor's sort order, kept for the whole run.
    int32_t m_dictionarySortOrder = 0;
    std::function<std::unique_ptr<SpeechControl>()> m_editorSpeechFactory;
    bool m_busyPointer = false;
    bool m_loadEnded = false;
    bool m_frontWanted = false;
};

} // namespace vocalia

#include "base/buildinfo.h"
#include "base/clipboard.h"
#include "base/eventpump.h"
#include "base/globalkeys.h"
#include "base/languageguesser.h"
#include "base/logcategories.h"
#include "base/messengercontacts.h"
#include "base/notificationwatch.h"
#include "base/programinstance.h"
#include "base/registry.h"
#include "base/settingsstore.h"
#include "base/soundducking.h"
#include "base/speechcontrol.h"
#include "base/transcript.h"
#include "base/windowsystem.h"
#include "platform/dbus/dbusremoterequest.h"
#include "platform/engines/speechdispatcherspeech.h"
#include "platform/platformfactory.h"
#include "platform/registryfactory.h"
#include "shell/commandline.h"
#include "shell/onlycopy.h"
#include "shell/program.h"
#include "shell/remotecontrol.h"
#include "sources/sourcelist.h"
#include "ui/mainwindow.h"
#include "ui/qtprompts.h"

#include <QApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// Ctrl+C and a polite kill close the main window, so that the usual close
// sequence stops speech and writes the settings back.
void closeOnTerminationSignals(QWidget *mainWindow)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, mainWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, mainWindow, [mainWindow] {
        char byte;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
        vocalia::Transcript::instance().note(QStringLiteral("Closing on request."));
        mainWindow->close();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// A start with an option that asks for help or asks the running copy: it
// needs no display and ends at once, with this status. Nothing for a start
// of the program. --verbose turns on the debug messages for either.
std::optional<int> runCommandLine(int argc, char *argv[])
{
    const vocalia::CommandLine line = vocalia::parseCommandLine(argumentsOf(argc, argv));
    // Before anything is logged, and for a request to the running copy too.
    if (line.verbose)
        vocalia::logging::enableVerboseLogging();
    using Action = vocalia::CommandLine::Action;
    if (line.action == Action::Start)
        return std::nullopt;
    if (line.action == Action::Help) {
        std::fputs(qUtf8Printable(vocalia::commandLineHelp()), stdout);
        return 0;
    }
    if (line.action == Action::Wrong) {
        std::fprintf(stderr, "vocalia: %s\n", qUtf8Printable(line.problem));
        return 2;
    }
    QCoreApplication app(argc, argv);
    QString text = line.text;
    if (line.textFromInput) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly)) {
            std::fputs("vocalia: the standard input cannot be read.\n", stderr);
            return 1;
        }
        // Bytes that are not UTF-8 become replacement characters, which the
        // running copy leaves out.
        text = QString::fromUtf8(input.readAll());
    }
    const QString problem = vocalia::sendRemoteRequest(line.request, text);
    if (problem.isEmpty())
        return 0;
    std::fprintf(stderr, "vocalia: %s\n", qUtf8Printable(problem));
    return 1;
}

// What start-up had to do without, said before the window shows.
void tellStartProblems(vocalia::UserPrompts &prompts, const QString &settingsProblem,
                       const QString &speechFallback)
{
    if (!settingsProblem.isEmpty())
        prompts.showMessage(
            QStringLiteral("Vocalia cannot save its settings: %1. What you change now is kept "
                           "until Vocalia is closed.")
                .arg(settingsProblem),
            vocalia::UserPrompts::Icon::Exclamation);
    if (!speechFallback.isEmpty())
        prompts.showMessage(speechFallback, vocalia::UserPrompts::Icon::Exclamation);
}

// The editor speaks with the engine the program speaks with.
std::function<std::unique_ptr<vocalia::SpeechControl>()> editorSpeechFactory(vocalia::SpeechControl &speech)
{
    const bool onService = qobject_cast<vocalia::SpeechDispatcherSpeech *>(&speech) != nullptr;
    return [onService]() -> std::unique_ptr<vocalia::SpeechControl> {
        if (onService) {
            if (auto service = vocalia::SpeechDispatcherSpeech::connect(nullptr))
                return service;
        }
        return vocalia::createSpeechControl();
    };
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> status = runCommandLine(argc, argv))
        return *status;
    // Where Qt can reach neither the X server nor the compositor it would
    // abort with advice to reinstall; say why instead.
    if (const QString why = vocalia::displayProblem(); !why.isEmpty()) {
        std::fprintf(stderr,
                     "vocalia: %s; start it on the desktop, or on a virtual one (Xvfb) as ./run does.\n",
                     qUtf8Printable(why));
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vocalia!"));
    QApplication::setApplicationVersion(QString::fromUtf16(vocalia::buildinfo::Version));
    // The window's Wayland app id: the shell matches it to the menu entry
    // and its icon.
    QGuiApplication::setDesktopFileName(QString::fromUtf16(vocalia::buildinfo::AppId));
    // Only the main window's close sequence ends the program: the text window
    // may be the last one shown while the main window sits in the tray.
    QApplication::setQuitOnLastWindowClosed(false);

    vocalia::QtPrompts prompts;
    // One copy at a time: a later start brings the running copy forward and
    // ends before it has written anything or shown its splash.
    const auto instance = vocalia::createProgramInstance();
    if (const std::optional<int> status = vocalia::claimOnlyCopy(*instance, prompts))
        return *status;

    QString settingsProblem;
    auto settings = vocalia::createSettingsStore(&settingsProblem);
    auto pump = vocalia::createEventPump();
    QString speechFallback;
    auto speech = vocalia::createChosenSpeechControl(*settings, &speechFallback);
    // The window system is told what it needs of the sources the program reads.
    vocalia::turnDesktopAccessibilityOn(); // programs look at it as they start: the sooner, the better
    auto windows = vocalia::createWindowSystem(vocalia::clientWindows());
    auto contacts = vocalia::createMessengerContacts();
    auto clipboard = vocalia::createClipboard();
    auto notifications = vocalia::createNotificationWatch();
    const auto chatWatches = vocalia::createChatWatches();
    // Made before the window, which uses them until it is gone.
    const auto globalKeys = vocalia::createGlobalKeys();
    const auto ducking = vocalia::createSoundDucking();
    const auto languages = vocalia::createLanguageGuesser();

    vocalia::MainWindow window(*settings, *speech, *pump, prompts, {*windows, *contacts, *clipboard},
                               vocalia::currentVersionRecord());
    prompts.setParentWindow(&window);
    QObject::connect(instance.get(), &vocalia::ProgramInstance::activationRequested, &window,
                     &vocalia::MainWindow::bringToFront);
    // Stop, Skip, Pause and Speak for the desktop's shortcuts and scripts.
    vocalia::RemoteControl remote(window.program());
    vocalia::offerRemoteCommands(*instance, remote);
    window.setEditorSpeechFactory(editorSpeechFactory(*speech));
    const auto registry = vocalia::createRegistry();
    window.setRegistry(registry.get());
    window.setNotificationWatch(notifications.get());
    for (const auto &watch : chatWatches)
        window.program().addChatWatch(watch.get());
    window.setGlobalKeys(globalKeys.get());
    window.setSoundDucking(ducking.get());
    window.setLanguageGuesser(languages.get());
    closeOnTerminationSignals(&window);

    QObject::connect(&window, &vocalia::MainWindow::closeSequenceDone, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    tellStartProblems(prompts, settingsProblem, speechFallback);
    // The window shows once loading has ended, after the greeting; a close
    // before then ends the program without it.
    QObject::connect(&window.program(), &vocalia::Program::loadingEnded, &window, [&window] {
        window.showAfterLoad();
        vocalia::Transcript::instance().note(QStringLiteral("Vocalia is running."));
    });
    window.load();
    if (window.closed())
        return 0;
    return app.exec();
}

// What Vocalia costs while nothing happens: the real program (bin/vocalia)
// on a desktop of its own (Xvfb, a session bus, a PulseAudio null sink) with
// the default settings, started and past its greeting. The figure is the CPU
// time its process uses per second of wall time, as a share of one core
// (core_pct; the goal is under 0.5), with its wake-ups per second.
//
// Idle: the clipboard, the default source, stays as the program left it at
// start: empty.
// IdleAfterACopy: another program (xclip) has copied a text, which Vocalia
// has spoken, and keeps it on the clipboard: the usual state of a desktop.
// IdleOnAChatSource: a second Vocalia reading Pidgin (none running), so that
// it listens to the programs' announcements on the accessibility bus.
// IdleWhileAnotherProgramChanges: the same while another program (the GTK
// imitation client) changes its widgets without pause: announcements of
// windows Vocalia does not read must cost next to nothing.
// ChatClientsOpen: Pidgin and Konversation signed in to an IRC server on
// 127.0.0.1, three channels open in each, nothing arriving; Vocalia
// reading one of them (the goal is under 0.1 % of a core).
// ChatClientsOpenReader: the program's reader alone (this program started
// again with --reader: no window, a speech engine that only records) in the
// same state, with the announcements and with the poll alone, which reads
// every conversation on every tick.
// IdleReference: a plain Qt window on the same desktop doing nothing (this
// program started again with --plain-window), the least any Qt program costs.
//
// Each iteration is one second of idle, after two seconds of warm-up that
// let the last of the start-up pass; --benchmark_min_time=60 gives the
// figure over a minute.
#include "benchmain.h"
#include "idlechatclients.h"
#include "idlemeasure.h"
#include "idlereader.h"
#include "support/desktopsession.h"
#include "support/pulseserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

#include <csignal>
#include <sys/types.h>

using namespace vocalia;
using namespace vocalia::test;

namespace {

const QString CopiedText = QStringLiteral("copied by another program");

// The desktop with Vocalia and the plain window on it, both started once.
struct IdleDesktop
{
    DesktopSession session;
    PulseServer pulse;
    QTemporaryDir home;
    QString transcript;
    QProcess vocalia;
    QTemporaryDir readingHome;
    QString readingTranscript;
    QProcess readingVocalia;
    ClientProcess churner;
    QProcess plainWindow;
    QProcess copier;
    std::unique_ptr<IdleChatClients> chat;
    QString failure;

    IdleDesktop()
    {
        if (DesktopSession::missingTools()) {
            failure = QStringLiteral("needs Xvfb and dbus-run-session");
            return;
        }
        failure = session.start();
        if (failure.isEmpty() && !pulse.start())
            failure = QStringLiteral("no PulseAudio server: ") + pulse.errorString();
        if (failure.isEmpty())
            failure = startVocalia();
        if (failure.isEmpty())
            failure = startPlainWindow();
    }

    ~IdleDesktop()
    {
        Stop(vocalia);
        Stop(readingVocalia);
        churner.stop();
        Stop(plainWindow);
        Stop(copier);
    }

    // Vocalia on the clipboard. One copy runs on a desktop at a time: the
    // one reading a chat client is ended first.
    QString startVocalia()
    {
        if (vocalia.state() != QProcess::NotRunning)
            return QString();
        Stop(readingVocalia);
        transcript = home.filePath(QStringLiteral("spoken.log"));
        return startVocaliaIn(vocalia, home, transcript, {});
    }
    // Vocalia reading a chat client's windows, instead of the one above.
    QString startReadingVocalia()
    {
        if (readingVocalia.state() != QProcess::NotRunning)
            return QString();
        Stop(vocalia);
        readingTranscript = readingHome.filePath(QStringLiteral("spoken.log"));
        return startVocaliaIn(readingVocalia, readingHome, readingTranscript, QStringLiteral("Pidgin"));
    }
    // Another program changing its widgets without pause.
    QString startChurning()
    {
#ifndef VOCALIA_GTK_CLIENT
        return QStringLiteral("built without the GTK client");
#else
        if (churner.pid() > 0)
            return QString();
        if (!churner.start(QStringLiteral(VOCALIA_GTK_CLIENT), session.environment()) ||
            !churner.command({QStringLiteral("open"), QStringLiteral("Busy")}) ||
            !churner.command({QStringLiteral("churn"), QStringLiteral("Busy"), QStringLiteral("100000000")}))
            return QStringLiteral("the GTK client does not start changing");
        return QString();
#endif
    }
    QString startVocaliaIn(QProcess &process, const QTemporaryDir &dir, const QString &log,
                           const QString &source)
    {
        // The log of a copy that ran before in the same home says it ran.
        QFile::remove(log);
        return StartVocalia(process, session.environment(), pulse, dir, log, source);
    }
    QString startPlainWindow()
    {
        return startThisProgram(plainWindow, {QString::fromLatin1(PlainWindowFlag)}, "shown")
                   ? QString()
                   : QStringLiteral("the plain window was not shown");
    }
    bool startThisProgram(QProcess &process, const QStringList &arguments, const QByteArray &ready)
    {
        return StartThisProgram(process, session.environment(), arguments, ready);
    }

    // Pidgin and Konversation open, the programs the cases before started
    // stopped: they would read Pidgin too, or load the machine.
    QString openChatClients()
    {
        Stop(vocalia);
        Stop(readingVocalia);
        churner.stop();
        if (!chat)
            chat = std::make_unique<IdleChatClients>(session);
        return chat->start();
    }

    // Another program copies a text and keeps it; Vocalia speaks it.
    QString copy()
    {
        if (copier.state() != QProcess::NotRunning)
            return QString();
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            return QStringLiteral("needs xclip");
        copier.setProcessEnvironment(session.environment());
        copier.setStandardOutputFile(QProcess::nullDevice());
        copier.setStandardErrorFile(QProcess::nullDevice());
        copier.start(QStringLiteral("xclip"),
                     {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-quiet")});
        if (!copier.waitForStarted())
            return QStringLiteral("xclip does not start");
        // Nothing runs this program's event loop: the text is pushed out here.
        copier.write(CopiedText.toUtf8());
        copier.waitForBytesWritten(5000);
        copier.closeWriteChannel();
        if (!WaitForFileText(transcript, QStringLiteral("SPEAK: ") + CopiedText, 30000))
            return QStringLiteral("the copied text was not spoken: ") + ReadFile(transcript);
        return QString();
    }

    // The copying program quits; the clipboard is empty again.
    void uncopy()
    {
        Stop(copier);
    }
};

std::unique_ptr<IdleDesktop> s_desktop;

IdleDesktop *SharedDesktop(benchmark::State &state)
{
    if (!s_desktop)
        s_desktop = std::make_unique<IdleDesktop>();
    if (!s_desktop->failure.isEmpty()) {
        state.SkipWithError(qPrintable(s_desktop->failure));
        return nullptr;
    }
    return s_desktop.get();
}

void Idle(benchmark::State &state)
{
    IdleDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    if (const QString failure = d->startVocalia(); !failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    d->uncopy();
    Measure(state, d->vocalia, "Vocalia idle");
}
BENCHMARK(Idle)->UseRealTime()->Unit(benchmark::kMillisecond);

void IdleAfterACopy(benchmark::State &state)
{
    IdleDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    QString failure = d->startVocalia();
    if (failure.isEmpty())
        failure = d->copy();
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    Measure(state, d->vocalia, "Vocalia idle after a copy");
}
BENCHMARK(IdleAfterACopy)->UseRealTime()->Unit(benchmark::kMillisecond);

void IdleOnAChatSource(benchmark::State &state)
{
    IdleDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    const QString failure = d->startReadingVocalia();
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    Measure(state, d->readingVocalia, "Vocalia idle on a chat source");
}
BENCHMARK(IdleOnAChatSource)->UseRealTime()->Unit(benchmark::kMillisecond);

void IdleWhileAnotherProgramChanges(benchmark::State &state)
{
    IdleDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    QString failure = d->startReadingVocalia();
    if (failure.isEmpty())
        failure = d->startChurning();
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    Measure(state, d->readingVocalia, "Vocalia on a chat source while another program changes");
}
BENCHMARK(IdleWhileAnotherProgramChanges)->UseRealTime()->Unit(benchmark::kMillisecond);

void IdleReference(benchmark::State &state)
{
    IdleDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    Measure(state, d->plainWindow, "a plain Qt window idle");
}
BENCHMARK(IdleReference)->UseRealTime()->Unit(benchmark::kMillisecond);

// Vocalia reading source with Pidgin and Konversation open, their
// conversations idle.
void ChatClientsOpen(benchmark::State &state, const char *source)
{
    IdleDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    QString failure = d->openChatClients();
    QTemporaryDir home;
    QProcess vocalia;
    if (failure.isEmpty())
        failure = StartVocalia(vocalia, d->session.environment(), d->pulse, home,
                               home.filePath(QStringLiteral("spoken.log")), QString::fromLatin1(source));
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    Measure(state, vocalia,
            qPrintable(QStringLiteral("Vocalia on %1 with the chat clients open").arg(source)));
    Stop(vocalia);
}
BENCHMARK_CAPTURE(ChatClientsOpen, Pidgin, "Pidgin")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChatClientsOpen, Konversation, "Konversation")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The reader alone in the same state, with the announcements and with the
// poll alone: the cost of reading every conversation on every tick.
void ChatClientsOpenReader(benchmark::State &state, const char *source, const char *how)
{
    IdleDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    const QString failure = d->openChatClients();
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    QProcess reader;
    if (!d->startThisProgram(
            reader, {QString::fromLatin1(ReaderFlag), QString::fromLatin1(source), QString::fromLatin1(how)},
            "ready")) {
        state.SkipWithError("the reader did not start");
        Stop(reader);
        return;
    }
    Measure(state, reader, qPrintable(QStringLiteral("the reader on %1, %2,").arg(source, how)));
    Stop(reader);
}
BENCHMARK_CAPTURE(ChatClientsOpenReader, PidginAnnounced, "Pidgin", "announced")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChatClientsOpenReader, PidginPolled, "Pidgin", "polled")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChatClientsOpenReader, KonversationAnnounced, "Konversation", "announced")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChatClientsOpenReader, KonversationPolled, "Konversation", "polled")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], PlainWindowFlag) == 0)
        return RunPlainWindow(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], ReaderFlag) == 0)
        return RunReader(argc, argv);
    QCoreApplication app(argc, argv);
    const int result = RunBenchmarks(argc, argv);
    s_desktop.reset();
    return result;
}

// An hour-long soak of the real program (not run by ./test): three desktops
// of their own, each with its own copy of the program reading one source,
// all running at the same time: Pidgin and Konversation (Debian's) signed in
// to ngircd on 127.0.0.1, five bots each writing into five conversations (a
// line every one to three seconds into one of them), and a chat program's
// desktop notifications every two to five seconds. The program reads one
// source at a time and one copy runs per desktop session, hence a desktop
// for each source.
//
// Checked at the end, for each desktop: every line posted spoken exactly
// once and nothing else spoken (the program's spoken-text log against the
// bots' own record), resident memory of the program and of its
// accessibility helper (sampled every 30 s) grown by less than 5 MB from the
// end of the warm-up (five minutes, or a third of a shorter run) to the end,
// no note that something does not answer, no message box and a clean close.
// Exits 1 when a check failed, 2 when the soak could not be set up.
//
//   build-test/bench/soak [--minutes 60] [--out DIR] [--seed N] [--sources pidgin,konversation,notifications]
//
// VOCALIA_SOAK_MINUTES gives the length too (the option wins).
#include "soakdesktop.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using namespace vocalia::test;

namespace {

// Ctrl+C or a TERM ends the posting early; the figures are still told.
volatile std::sig_atomic_t s_interrupted = 0;

void interrupt(int)
{
    s_interrupted = 1;
}

constexpr qint64 SampleEveryMs = 30'000;
constexpr qint64 ProgressEveryMs = 300'000;
constexpr qint64 WarmUpMs = 300'000;
// After the last line, how long the program may take to speak what is left
// while it still speaks something, and at most.
constexpr qint64 DrainQuietMs = 60'000;
constexpr qint64 DrainMostMs = 600'000;

struct Options
{
    double minutes = 60;
    QString out;
    quint32 seed = 0;
    QList<SoakDesktop::Source> sources;
};

std::optional<Options> parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Soak of the program on three desktops of its own."));
    parser.addHelpOption();
    const QCommandLineOption minutes(QStringLiteral("minutes"), QStringLiteral("Length of the posting (60)."),
                                     QStringLiteral("minutes"));
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("Folder for the posted lines, logs and memory samples."),
                                 QStringLiteral("folder"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the random pauses."),
                                  QStringLiteral("number"));
    const QCommandLineOption sources(
        QStringLiteral("sources"), QStringLiteral("Comma-separated: pidgin, konversation, notifications."),
        QStringLiteral("list"), QStringLiteral("konversation,pidgin,notifications"));
    parser.addOptions({minutes, out, seed, sources});
    parser.process(app);
    Options o;
    const QString length =
        parser.isSet(minutes) ? parser.value(minutes) : qEnvironmentVariable("VOCALIA_SOAK_MINUTES");
    bool ok = true;
    if (!length.isEmpty())
        o.minutes = length.toDouble(&ok);
    if (!ok || o.minutes <= 0) {
        std::fprintf(stderr, "soak: the length must be a number of minutes above 0, not \"%s\"\n",
                     qPrintable(length));
        return std::nullopt;
    }
    o.seed = parser.isSet(seed) ? parser.value(seed).toUInt() : quint32(QDateTime::currentSecsSinceEpoch());
    o.out = parser.isSet(out)
                ? parser.value(out)
                : QStringLiteral("soak-") +
                      QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Konversation first: a Qt 5 program joins the accessibility bus
    // reliably only when it runs before the bus starts.
    for (const QString &name : parser.value(sources).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (name == u"pidgin")
            o.sources << SoakDesktop::Source::Pidgin;
        else if (name == u"konversation")
            o.sources << SoakDesktop::Source::Konversation;
        else if (name == u"notifications")
            o.sources << SoakDesktop::Source::Notifications;
        else {
            std::fprintf(stderr, "soak: no source \"%s\"\n", qPrintable(name));
            return std::nullopt;
        }
    }
    return o;
}

void printProgress(const std::vector<std::unique_ptr<SoakDesktop>> &desktops, qint64 nowMs)
{
    std::printf("%5.1f min:", double(nowMs) / 60000.0);
    for (const auto &d : desktops)
        std::printf("  %s %lld/%lld spoken", qPrintable(d->name()), qlonglong(d->spokenCount()),
                    qlonglong(d->postedCount()));
    std::printf("\n");
    std::fflush(stdout);
}

// Posts for durationMs, sampling memory; the soak's clock is kept in clock.
void runPosting(std::vector<std::unique_ptr<SoakDesktop>> &desktops, qint64 durationMs)
{
    QElapsedTimer clock;
    clock.start();
    for (auto &d : desktops)
        d->beginPosting();
    qint64 nextSample = 0;
    qint64 nextProgress = ProgressEveryMs;
    for (qint64 now = 0; now < durationMs && !s_interrupted; now = clock.elapsed()) {
        for (auto &d : desktops) {
            d->post(now);
            d->keepAlive();
        }
        if (now >= nextSample) {
            for (auto &d : desktops)
                d->sampleMemory(now);
            nextSample += SampleEveryMs;
        }
        if (now >= nextProgress) {
            printProgress(desktops, now);
            nextProgress += ProgressEveryMs;
        }
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    for (auto &d : desktops)
        d->sampleMemory(clock.elapsed());
    printProgress(desktops, clock.elapsed());
}

// Waits until everything posted has been spoken, or nothing more is for a
// while.
void drain(std::vector<std::unique_ptr<SoakDesktop>> &desktops)
{
    QElapsedTimer most;
    most.start();
    QElapsedTimer quiet;
    quiet.start();
    qsizetype spoken = -1;
    while (most.elapsed() < DrainMostMs && quiet.elapsed() < DrainQuietMs && !s_interrupted) {
        qsizetype now = 0;
        bool all = true;
        for (auto &d : desktops) {
            d->keepAlive();
            now += d->spokenCount();
            all = all && d->allSpoken();
        }
        if (all)
            return;
        if (now != spoken) {
            spoken = now;
            quiet.restart();
        }
        QThread::msleep(500);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The helper built with the soak, unless another is named.
    ::setenv("VOCALIA_ACCESSIBILITY_HELPER", VOCALIA_ACCESSIBILITY_HELPER_BUILT, 0);
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parseOptions(app);
    if (!options)
        return 2;
    for (const SoakDesktop::Source source : options->sources) {
        const QString missing = SoakDesktop::missing(source);
        if (!missing.isEmpty() || IrcServer::missing()) {
            std::fprintf(stderr, "soak: %s\n",
                         missing.isEmpty() ? "ngircd is not installed" : qPrintable(missing));
            return 2;
        }
    }
    IrcServer irc;
    if (const QString failure = irc.start(); !failure.isEmpty()) {
        std::fprintf(stderr, "soak: %s\n", qPrintable(failure));
        return 2;
    }
    std::vector<std::unique_ptr<SoakDesktop>> desktops;
    for (const SoakDesktop::Source source : options->sources) {
        desktops.push_back(
            std::make_unique<SoakDesktop>(source, irc, options->seed + quint32(desktops.size())));
        if (const QString failure = desktops.back()->start(); !failure.isEmpty()) {
            std::fprintf(stderr, "soak: %s: %s\n", qPrintable(desktops.back()->name()), qPrintable(failure));
            return 2;
        }
        for (auto &d : desktops)
            d->keepAlive();
    }
    const qint64 durationMs = qint64(options->minutes * 60000.0);
    std::printf("soak: %.1f minutes, seed %u, figures kept in %s\n", options->minutes, options->seed,
                qPrintable(options->out));
    std::fflush(stdout);
    std::signal(SIGINT, interrupt);
    std::signal(SIGTERM, interrupt);
    runPosting(desktops, durationMs);
    drain(desktops);
    if (s_interrupted)
        std::printf("soak: interrupted\n");
    const qint64 baselineMs = std::min(WarmUpMs, durationMs / 3);
    bool passed = true;
    for (auto &d : desktops) {
        const bool clean = d->stopProgram();
        const SoakFigures figures = d->figures(baselineMs, clean);
        std::printf("%s", qPrintable(figures.summary(d->name())));
        d->keep(options->out);
        passed = passed && figures.failures().isEmpty();
    }
    std::printf("soak: %s\n", passed ? "passed" : "FAILED");
    return passed ? 0 : 1;
}

// Long conversations through the real accessibility bus: Xvfb, the bus and
// the AOL imitation client holding conversations of about 1 MB each, read
// through the X11 window system as a pass over a chat view reads them.
//
// GrownConversation: a 1 MB conversation that gained one line, read from
// where the last read ended, against GrownConversationWholeRead: the same
// conversation read whole and compared with what was seen, as every pass did
// before.
//
// TwentyUnchanged: twenty such conversations with nothing new, against
// TwentyUnchangedWholeRead.
#include "benchmain.h"
#include "platform/x11/x11windowsystem.h"
#include "sources/sourcelist.h"
#include "support/desktopsession.h"

#include <QCoreApplication>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace vocalia;
using namespace vocalia::test;

namespace {

const QString AolClient = QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient");
constexpr int Conversations = 20;

// About 1 MB of lines as a day in a busy room leaves them.
QString history(int conversation)
{
    QString text;
    for (int n = 0; n < 13000; ++n)
        text +=
            QStringLiteral("(%1:%2) bob%3: a line of the day's conversation, number %4, with some words\n")
                .arg(n / 600 % 24, 2, 10, QLatin1Char('0'))
                .arg(n / 10 % 60, 2, 10, QLatin1Char('0'))
                .arg(conversation)
                .arg(n);
    return text;
}

struct Conversation
{
    QString name;
    WindowHandle control = NoWindow;
    QString seen;
    qint64 seenEnd = -1;
};

struct LongDesktop
{
    DesktopSession session;
    ClientProcess aol;
    std::unique_ptr<X11WindowSystem> windows;
    std::vector<Conversation> conversations;
    QString failure;
    int lines = 0;

    LongDesktop()
    {
        failure = session.start();
        if (!failure.isEmpty())
            return;
        if (!aol.start(AolClient, session.environment())) {
            failure = QStringLiteral("the imitation client does not start");
            return;
        }
        windows = std::make_unique<X11WindowSystem>(clientWindows());
        for (int i = 0; i < Conversations; ++i) {
            const QString name = QStringLiteral("Buddy%1").arg(i);
            if (!aol.command({QStringLiteral("open"), name}) ||
                !aol.command({QStringLiteral("text"), name, history(i)})) {
                failure = QStringLiteral("the client's windows cannot be set up");
                return;
            }
        }
        // Each conversation's control, and its text read once.
        for (int tries = 0; tries < 100 && int(conversations.size()) < Conversations; ++tries) {
            conversations.clear();
            for (WindowHandle w = windows->findWindow(QStringLiteral("AIM_IMessage")); w != NoWindow;
                 w = windows->nextWindow(w)) {
                Conversation c;
                c.name = windows->windowTitle(w, 255).section(QStringLiteral(" - "), 0, 0);
                c.control =
                    windows->findChildWindow(w, QStringLiteral("WndAte32Class"), QStringLiteral("AteWindow"));
                TextSince read = windows->textSince(c.control, QString(), -1);
                if (c.control == NoWindow || read.text.size() < 1000000)
                    break;
                c.seen = std::move(read.text);
                c.seenEnd = read.end;
                conversations.push_back(std::move(c));
            }
            if (int(conversations.size()) < Conversations)
                QThread::msleep(100);
        }
        if (int(conversations.size()) != Conversations)
            failure = QStringLiteral("not every conversation could be read");
    }

    // A line shown in the conversation, on the accessibility bus once the
    // client answers.
    bool addLine(const Conversation &c)
    {
        return aol.command(
            {QStringLiteral("append"), c.name, QStringLiteral("\na new line %1").arg(++lines)});
    }
};

std::unique_ptr<LongDesktop> s_desktop;

LongDesktop *SharedDesktop(benchmark::State &state)
{
    if (!s_desktop)
        s_desktop = std::make_unique<LongDesktop>();
    if (!s_desktop->failure.isEmpty()) {
        state.SkipWithError(qPrintable(s_desktop->failure));
        return nullptr;
    }
    return s_desktop.get();
}

// What the whole-text comparison finds: what follows the text seen.
QString wholeRead(const WindowSystem &windows, Conversation &c)
{
    QString now = windows.text(c.control, windows.textLength(c.control) + 1);
    QString arrived = now.startsWith(c.seen) ? now.sliced(c.seen.size()) : now;
    c.seen = std::move(now);
    return arrived;
}

QString rangedRead(const WindowSystem &windows, Conversation &c)
{
    TextSince read = windows.textSince(c.control, c.seen, c.seenEnd);
    c.seenEnd = read.end;
    if (!read.grown) {
        c.seen = std::move(read.text);
        return c.seen;
    }
    c.seen += read.text;
    return read.text;
}

void Grown(benchmark::State &state, QString (*read)(const WindowSystem &, Conversation &))
{
    LongDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    Conversation &c = d->conversations.front();
    for (auto _ : state) {
        state.PauseTiming();
        if (!d->addLine(c)) {
            state.SkipWithError("the client does not show the line");
            break;
        }
        state.ResumeTiming();
        const QString arrived = read(*d->windows, c);
        if (!arrived.startsWith(QStringLiteral("\na new line")) || arrived.size() > 40) {
            state.SkipWithError(qPrintable(QStringLiteral("read \"%1\"").arg(arrived.left(60))));
            break;
        }
    }
    state.counters["characters"] = double(c.seen.size());
}

void GrownConversation(benchmark::State &state)
{
    Grown(state, rangedRead);
}
BENCHMARK(GrownConversation)->Unit(benchmark::kMillisecond);

void GrownConversationWholeRead(benchmark::State &state)
{
    Grown(state, wholeRead);
}
BENCHMARK(GrownConversationWholeRead)->Unit(benchmark::kMillisecond);

void Unchanged(benchmark::State &state, QString (*read)(const WindowSystem &, Conversation &))
{
    LongDesktop *d = SharedDesktop(state);
    if (!d)
        return;
    // What each conversation holds now, seen the way this benchmark reads.
    for (Conversation &c : d->conversations) {
        c.seen.clear();
        c.seenEnd = -1;
        read(*d->windows, c);
    }
    for (auto _ : state) {
        for (Conversation &c : d->conversations) {
            const QString got = read(*d->windows, c);
            if (!got.isEmpty()) {
                state.SkipWithError(
                    qPrintable(QStringLiteral("%1 with nothing new read %2 characters: \"%3\"")
                                   .arg(c.name)
                                   .arg(got.size())
                                   .arg(got.left(40))));
                return;
            }
        }
    }
    state.counters["conversations"] = double(d->conversations.size());
}

void TwentyUnchanged(benchmark::State &state)
{
    Unchanged(state, rangedRead);
}
BENCHMARK(TwentyUnchanged)->Unit(benchmark::kMillisecond);

void TwentyUnchangedWholeRead(benchmark::State &state)
{
    Unchanged(state, wholeRead);
}
BENCHMARK(TwentyUnchangedWholeRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int result = RunBenchmarks(argc, argv);
    s_desktop.reset();
    return result;
}

// The clipboard source on a real X server of its own, with another program
// (xclip) holding a copied text of 1 KB, 64 KB or 1 MB (arg: KB).
//
// ClipboardPass: what the clipboard source asks of the clipboard on every
// poll tick while nothing new was copied (the clipboard as the program makes
// it, createClipboard()).
// ClipboardFetchReference: fetching the text from its holder, which is what
// Qt's QClipboard::text() does on X11 each time it is asked: a round trip to
// the holding program, which wakes up and sends the whole text.
#include "base/clipboard.h"
#include "benchmain.h"
#include "platform/platformfactory.h"
#include "support/clipboardowner.h"
#include "support/desktopsession.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace vocalia;
using vocalia::test::ClipboardOwner;
using vocalia::test::DesktopSession;
using vocalia::test::startClipboardDesktop;

namespace {

DesktopSession *s_session = nullptr;
QString s_failure;

// xclip owning the clipboard with the text, once Qt has heard of it.
bool holdText(ClipboardOwner &owner, const QString &text)
{
    return owner.start(text) &&
           QTest::qWaitFor(
               [&text] { return QGuiApplication::clipboard()->text(QClipboard::Clipboard) == text; }, 30000);
}

QString Copied(qint64 kilobytes)
{
    return QString(kilobytes * 1024 - 1, QLatin1Char('x')) + QLatin1Char('.');
}

void ClipboardPass(benchmark::State &state)
{
    if (!s_failure.isEmpty()) {
        state.SkipWithError(qPrintable(s_failure));
        return;
    }
    const QString text = Copied(state.range(0));
    const std::unique_ptr<Clipboard> clipboard = createClipboard();
    ClipboardOwner owner(*s_session);
    const bool held = holdText(owner, text);
    QCoreApplication::processEvents();
    if (!held || clipboard->text() != text) {
        state.SkipWithError("the copied text cannot be read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(clipboard->text());
    state.counters["copiedKB"] = double(state.range(0));
}
BENCHMARK(ClipboardPass)->Arg(1)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);

void ClipboardFetchReference(benchmark::State &state)
{
    if (!s_failure.isEmpty()) {
        state.SkipWithError(qPrintable(s_failure));
        return;
    }
    const QString text = Copied(state.range(0));
    ClipboardOwner owner(*s_session);
    if (!holdText(owner, text)) {
        state.SkipWithError("the copied text cannot be read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
    state.counters["copiedKB"] = double(state.range(0));
}
BENCHMARK(ClipboardFetchReference)->Arg(1)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    DesktopSession session;
    s_session = &session;
    s_failure = startClipboardDesktop(session);
    QGuiApplication app(argc, argv);
    return vocalia::test::RunBenchmarks(argc, argv);
}

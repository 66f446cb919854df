// What a poll costs when nothing has arrived: one reader pass over 20 AOL
// message windows of 100 KB each, against a plain reference that does only
// the irreducible work (find the end marker, cut there, compare with what
// was seen). And the process's resident memory before and after 100,000
// idle passes, which should not grow.
#include "monitor/conversation.h"
#include "support/chatclients.h"
#include "support/programrig.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fstream>

using namespace vocalia;
using namespace vocalia::test;

namespace {

constexpr int Windows = 20;
constexpr qsizetype WindowBytes = 100 * 1024;

// A program on the AOL IM source with one message window per listed buddy,
// each showing about size characters of conversation, already read once.
struct BusyDesktop
{
    ProgramRig rig;
    ChatClients clients{rig.desktop};
    QList<Conversation> windows;

    BusyDesktop(int count, qsizetype size)
    {
        QStringList buddies;
        for (int i = 0; i < count; ++i)
            buddies << QStringLiteral("buddy%1").arg(i);
        clients.openAolBuddyList(QStringLiteral("me2"), buddies);
        rig.store.values.insert(QStringLiteral("TB"), QStringLiteral("AOL IM"));
        rig.start();
        for (const QString &buddy : buddies) {
            Conversation c = clients.open(ClientKind::AolIm, buddy);
            while (ChatClients::render(c).size() < size)
                c.lines << QStringLiteral(
                               "<B><FONT COLOR=\"#ff0000\">%1</FONT></B>: a line of an old talk %2")
                               .arg(buddy)
                               .arg(c.lines.size());
            clients.show(c, QStringLiteral("<B>%1</B>: the last line").arg(buddy));
            windows << c;
        }
        rig.program->pollSource();
    }
};

long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

void BM_IdlePass(benchmark::State &state)
{
    BusyDesktop desktop(Windows, WindowBytes);
    for (auto _ : state)
        desktop.rig.program->pollSource();
    if (!desktop.rig.speech.spoken.isEmpty())
        state.SkipWithError("an idle pass spoke");
    state.counters["windows"] = Windows;
    state.counters["bytesPerWindow"] = double(WindowBytes);
}
BENCHMARK(BM_IdlePass)->Unit(benchmark::kMicrosecond);

// The least an idle pass can do per window: read the text, cut it at the
// end marker and compare it with what was seen.
void BM_IdlePassReference(benchmark::State &state)
{
    BusyDesktop desktop(Windows, WindowBytes);
    QStringList seen;
    for (const Conversation &c : desktop.windows) {
        const QString text = desktop.rig.desktop.textOf(c.control);
        seen << text.left(text.indexOf(u"</FONT></BODY></HTML>"));
    }
    int changed = 0;
    for (auto _ : state) {
        for (int i = 0; i < desktop.windows.size(); ++i) {
            const QString text = desktop.rig.desktop.textOf(desktop.windows[i].control);
            const QString cut = text.left(text.indexOf(u"</FONT></BODY></HTML>"));
            changed += cut != seen[i];
        }
        benchmark::DoNotOptimize(changed);
    }
    state.counters["windows"] = Windows;
}
BENCHMARK(BM_IdlePassReference)->Unit(benchmark::kMicrosecond);

// 100,000 idle passes on a small desktop (arg 0: three 10 KB windows) and on
// the clipboard (arg 1); resident memory before and after, in KB.
void BM_MemoryOverIdlePasses(benchmark::State &state)
{
    const bool clipboard = state.range(0) == 1;
    BusyDesktop desktop(clipboard ? 0 : 3, 10 * 1024);
    if (clipboard) {
        desktop.rig.program->chooseSource(QStringLiteral("ClipBoard"));
        desktop.rig.clipboard.heldText = QString(10 * 1024, QLatin1Char('x'));
        desktop.rig.program->pollSource();
    }
    // Warm up first, so that allocator pools count in "before".
    for (int i = 0; i < 1000; ++i)
        desktop.rig.program->pollSource();
    const long before = residentBytes();
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i)
            desktop.rig.program->pollSource();
    }
    const long after = residentBytes();
    state.counters["rssBeforeKB"] = double(before) / 1024;
    state.counters["rssAfterKB"] = double(after) / 1024;
    state.counters["rssGrowthKB"] = double(after - before) / 1024;
}
BENCHMARK(BM_MemoryOverIdlePasses)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

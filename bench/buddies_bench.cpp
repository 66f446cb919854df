// What many senders cost: putting a known sender's voice on the engine
// (with the buddy list shown in its list view and without), a message from
// a known sender through the whole buddy path (a desktop notification read,
// the sender's row found, their voice applied, spoken), and loading a buddy
// list with a stored voice for everyone; each with 10,000 (or 100,000)
// senders against 10 (or 1,000) in the same run. A look-up that walks the
// list shows as a cost that grows with the senders.
#include "benchmain.h"
#include "support/programrig.h"
#include "ui/listview.h"

#include <QApplication>

using namespace vocalia;
using namespace vocalia::test;

namespace {

QString buddy(int n)
{
    return QStringLiteral("buddy %1").arg(n);
}

// A program on a source whose buddies 1 to count have stored voices: MSN
// with them as contacts, or desktop notifications that each of them sent once.
struct Senders
{
    ProgramRig rig;
    int count;

    Senders(const QString &source, int senders) : count(senders)
    {
        const QString letter = source == u"MSN" ? QStringLiteral("M") : QStringLiteral("N");
        for (int n = 1; n <= count; ++n) {
            rig.desktop.contacts << buddy(n);
            rig.store.values.insert(QStringLiteral("BuddyVoice^") + letter + u'^' + buddy(n),
                                    QStringLiteral("%1/%2/German").arg(80 + n % 371).arg(n % 101));
        }
        rig.desktop.messengerRunning = source == u"MSN";
        rig.store.values.insert(QStringLiteral("TB"), source);
        rig.start();
        rig.program->pollSource();
        if (source == u"MSN")
            return;
        for (int n = 1; n <= count; ++n) {
            rig.notifications.post(QStringLiteral("Signal"), buddy(n), QStringLiteral("hello"));
            rig.program->pollSource();
        }
        forgetWhatWasSpoken();
    }
    bool allListed() const { return rig.program->buddyList.count() == count; }
    void forgetWhatWasSpoken()
    {
        rig.speech.spoken.clear();
        rig.speech.spokenVoices.clear();
        rig.speech.spokenAs.clear();
        rig.speech.calls.clear();
    }
};

// Two senders in turn, so that the buddy list's choice moves each time: the
// last one listed (the farthest for a walk through the list) and one halfway.
void applyVoices(benchmark::State &state, Senders &senders, bool shown)
{
    const QString senderNames[] = {buddy(senders.count), buddy(senders.count / 2 + 1)};
    Program &p = *senders.rig.program;
    bool applied = true;
    qint64 turn = 0;
    for (auto _ : state) {
        applied = p.applySenderVoice(senderNames[turn++ % 2]) && applied;
        // What the main window does between messages: draw the list.
        if (shown)
            QCoreApplication::processEvents();
        senders.forgetWhatWasSpoken();
    }
    if (!senders.allListed() || !applied)
        state.SkipWithError("the sender was not found");
    state.counters["senders"] = double(senders.count);
}

void BM_KnownSenderVoice(benchmark::State &state)
{
    Senders senders(QStringLiteral("MSN"), static_cast<int>(state.range(0)));
    applyVoices(state, senders, false);
}
BENCHMARK(BM_KnownSenderVoice)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same with the buddy list shown in the main window's list view.
void BM_KnownSenderVoiceShown(benchmark::State &state)
{
    Senders senders(QStringLiteral("MSN"), static_cast<int>(state.range(0)));
    ListView view(senders.rig.program->buddyList);
    // A few rows high, so that the list scrolls to each sender for 10 as for 10,000.
    view.resize(200, 60);
    view.show();
    QCoreApplication::processEvents();
    applyVoices(state, senders, true);
}
BENCHMARK(BM_KnownSenderVoiceShown)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_KnownSenderMessage(benchmark::State &state)
{
    Senders senders(QStringLiteral("Desktop notifications"), static_cast<int>(state.range(0)));
    const QString last = buddy(senders.count);
    Program &p = *senders.rig.program;
    qint64 sent = 0;
    qint64 heard = 0;
    for (auto _ : state) {
        senders.rig.notifications.post(QStringLiteral("Signal"), last,
                                       QStringLiteral("message %1").arg(++sent));
        p.pollSource();
        heard += senders.rig.speech.spoken.size();
        senders.forgetWhatWasSpoken();
    }
    if (!senders.allListed() || heard != sent)
        state.SkipWithError("a message was not spoken");
    state.counters["senders"] = double(senders.count);
}
BENCHMARK(BM_KnownSenderMessage)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Choosing MSN again: the list filled from the contacts and every stored
// voice loaded. Per buddy it should cost the same for 1,000 and 100,000.
void BM_LoadBuddyList(benchmark::State &state)
{
    Senders senders(QStringLiteral("MSN"), static_cast<int>(state.range(0)));
    Program &p = *senders.rig.program;
    for (auto _ : state)
        p.chooseSource(QStringLiteral("MSN"));
    if (!senders.allListed() || !p.applySenderVoice(buddy(senders.count)) ||
        senders.rig.speech.voiceSettings() !=
            QStringLiteral("%1/%2/German").arg(80 + senders.count % 371).arg(senders.count % 101))
        state.SkipWithError("the list or its voices were not loaded");
    state.SetItemsProcessed(state.iterations() * senders.count);
    state.counters["senders"] = double(senders.count);
}
BENCHMARK(BM_LoadBuddyList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The list view needs a screen; none is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}

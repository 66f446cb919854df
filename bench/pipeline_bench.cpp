// A message's whole way from a source to what the speech engine is handed:
// a desktop notification read by the program (its sender listed, its voice
// found, the rules and the speakable-text chain applied, spoken into a
// recording engine); a message value through the message pipeline alone
// into a sink that counts the utterances; and a plain reference that calls
// the same text functions in a loop and looks the sender's voice up in a
// hash. Messages of a few typical sizes from a few senders.
#include "benchmain.h"
#include "monitor/conversation.h"
#include "monitor/messagepipeline.h"
#include "speech/utterance.h"
#include "support/programrig.h"
#include "text/chatrules.h"

#include <QCoreApplication>
#include <QHash>

using namespace vocalia;
using namespace vocalia::test;

namespace {

const QStringList Senders{QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("carol"),
                          QStringLiteral("dave")};

// A chat message of about size characters, its words the kind the
// acronyms and the shorthand rewrite.
QString chatMessage(qsizetype size, int n)
{
    static const QString words = QStringLiteral("brb lol 23/f/ny see <b>you</b> at the game tonight ");
    QString text = QString::number(n) + u' ';
    while (text.size() < size)
        text += words;
    return text.left(size);
}

// The program on desktop notifications, each sender heard once and given a
// stored voice.
struct NotificationProgram
{
    ProgramRig rig;
    int posted = 0;

    NotificationProgram()
    {
        rig.store.values.insert(QStringLiteral("TB"), QStringLiteral("Desktop notifications"));
        for (const QString &sender : Senders)
            rig.store.values.insert(QStringLiteral("BuddyVoice^N^") + sender,
                                    QStringLiteral("120/60/German"));
        rig.start();
        rig.program->pollSource();
    }
    void post(const QString &sender, const QString &text)
    {
        rig.notifications.post(QStringLiteral("Signal"), sender, text, 0);
        ++posted;
        rig.program->pollSource();
    }
};

void BM_ProgramPath(benchmark::State &state)
{
    NotificationProgram program;
    const qsizetype size = state.range(0);
    int n = 0;
    for (auto _ : state) {
        program.post(Senders.at(n % Senders.size()), chatMessage(size, n));
        ++n;
    }
    if (program.rig.speech.spoken.size() != program.posted)
        state.SkipWithError("not every message was spoken");
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_ProgramPath)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

struct CountingSink : UtteranceSink
{
    qsizetype count = 0;
    void enqueue(Utterance utterance) override
    {
        benchmark::DoNotOptimize(utterance.text.size());
        ++count;
    }
};

void BM_Pipeline(benchmark::State &state)
{
    NotificationProgram program;
    Program &p = *program.rig.program;
    CountingSink sink;
    monitor::MessagePipeline pipeline(p.state(), p.options(), p.pump(), p.voices(),
                                      text::ChatDictionaries{p.acronyms, p.translations}, p.messages(), sink);
    const qsizetype size = state.range(0);
    int n = 0;
    for (auto _ : state) {
        monitor::Message message;
        message.source = p.sourceName();
        message.conversation = QStringLiteral("Signal");
        message.sender = Senders.at(n % Senders.size());
        message.text = chatMessage(size, n);
        message.time = QDateTime::currentDateTime();
        message.picture = 1;
        pipeline.take({std::move(message)});
        ++n;
    }
    if (sink.count != n)
        state.SkipWithError("not every message was handed on");
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_Pipeline)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same text functions as a reader calls them, in a plain loop, and the
// voice looked up in a hash by sender.
void BM_PlainReference(benchmark::State &state)
{
    NotificationProgram program;
    Program &p = *program.rig.program;
    const text::YieldHooks hooks = monitor::yieldHooks(p.state(), p.pump());
    const text::ChatDictionaries dictionaries{p.acronyms, p.translations};
    QHash<QString, int> voices;
    for (const QString &sender : Senders)
        voices.insert(sender, 3);
    const qsizetype size = state.range(0);
    int n = 0;
    qsizetype spoken = 0;
    for (auto _ : state) {
        const QString &sender = Senders.at(n % Senders.size());
        const QString plain = monitor::plainPiece(chatMessage(size, n), hooks);
        if (text::letsThrough(p.options().readingRules, sender, plain)) {
            const QString said = monitor::spokenPiece(plain, p.options().readingRules, dictionaries,
                                                      p.options().acronymsEnabled != 0, hooks);
            benchmark::DoNotOptimize(voices.value(sender));
            spoken += said.isEmpty() ? 0 : 1;
        }
        ++n;
    }
    if (spoken != n)
        state.SkipWithError("not every message was spoken");
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_PlainReference)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The speech queue's timers need the program's event loop object.
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}

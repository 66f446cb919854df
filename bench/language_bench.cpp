// What guessing each message's language costs: chat lines of the language
// table (eleven languages, 5 to 120 characters) through the message
// pipeline, with "Speak each message in its language" off and on (the look
// at the words that tells plain English, else the CLD2 guess, and
// espeak-ng's voice table for the voice of the language), and long
// messages, where only the start of the text is guessed at; the two ways
// one after the other, and side by side.
#include "benchmain.h"
#include "monitor/languagevoices.h"
#include "monitor/messagepipeline.h"
#include "platform/engines/espeakspeech.h"
#include "platform/language/cld2languageguesser.h"
#include "speech/utterance.h"
#include "support/memorysink.h"
#include "support/programrig.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>

using namespace vocalia;
using namespace vocalia::test;

namespace {

// The table's lines; of one language only when language is given.
QStringList tableLines(const QByteArray &language = {})
{
    QFile file(QStringLiteral(VOCALIA_CHAT_LANGUAGES));
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &row : file.readAll().split('\n')) {
        const qsizetype tab = row.indexOf('\t');
        if (row.isEmpty() || row.startsWith('#') || (!language.isEmpty() && row.left(tab) != language))
            continue;
        lines << QString::fromUtf8(row.mid(tab + 1));
    }
    return lines;
}

struct CountingSink : UtteranceSink
{
    qsizetype count = 0;
    qsizetype switched = 0;
    int buddyVoice = 0;
    void enqueue(Utterance utterance) override
    {
        benchmark::DoNotOptimize(utterance.text.size());
        ++count;
        if (utterance.voice != buddyVoice)
            ++switched;
    }
};

// The program on desktop notifications with espeak-ng's voices (no sound),
// one sender in an English voice, and a pipeline into a counting sink.
struct LanguageProgram
{
    ProgramRig rig;
    EspeakSpeech espeak{std::make_shared<MemorySink>()};
    Cld2LanguageGuesser guesser;
    monitor::LanguageVoices languages{guesser, espeak};
    CountingSink sink;
    std::unique_ptr<monitor::MessagePipeline> pipeline;
    // When the messages came: a source stamps them as it reads them, which
    // is not the speakable-text path (the local clock stats the time zone
    // file each time, a fifth of a short line's time and most of its noise).
    const QDateTime arrived = QDateTime::currentDateTime();

    explicit LanguageProgram(bool inLanguage)
    {
        rig.speech.voices.clear();
        for (int v = 1; v <= espeak.voiceCount(); ++v) {
            rig.speech.voices.append(espeak.voiceNameAt(v));
            rig.speech.languages.append(espeak.voiceLanguageAt(v));
        }
        // The chat acronyms the program ships, as a user has them.
        QFile::copy(QStringLiteral(VOCALIA_ACRONYM_FILE),
                    rig.dictionaries.filePath(QFileInfo(QStringLiteral(VOCALIA_ACRONYM_FILE)).fileName()));
        rig.store.values.insert(QStringLiteral("TB"), QStringLiteral("Desktop notifications"));
        rig.store.values.insert(QStringLiteral("BuddyVoice^N^bob"),
                                QStringLiteral("170/50/English (America) + Female 2"));
        rig.store.values.insert(QStringLiteral("SpeakInLanguage"), inLanguage ? u"1"_qs : u"0"_qs);
        Program &p = rig.start();
        sink.buddyVoice = rig.speech.voices.indexOf(QStringLiteral("English (America) + Female 2")) + 1;
        pipeline = std::make_unique<monitor::MessagePipeline>(
            p.state(), p.options(), p.pump(), p.voices(), text::ChatDictionaries{p.acronyms, p.translations},
            p.messages(), sink);
        pipeline->setLanguageVoices(&languages);
    }
    void say(const QString &text)
    {
        monitor::Message message;
        message.source = QStringLiteral("Desktop notifications");
        message.conversation = QStringLiteral("Signal");
        message.sender = QStringLiteral("bob");
        message.text = text;
        message.time = arrived;
        message.picture = 1;
        pipeline->take({std::move(message)});
    }
};

// The table's lines (of English alone when englishOnly), or when size is
// given, messages of about that many characters made of them.
QStringList benchLines(qsizetype size, bool englishOnly)
{
    const QStringList lines = tableLines(englishOnly ? QByteArray("en") : QByteArray());
    if (size == 0)
        return lines;
    QStringList longer;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString text;
        for (qsizetype j = i; text.size() < size; ++j)
            text += lines.at(j % lines.size()) + u' ';
        longer << text;
    }
    return longer;
}

// Why a benchmark cannot run, if it cannot.
const char *unready(const LanguageProgram &program, const QStringList &lines)
{
    if (program.rig.program->acronyms.isEmpty())
        return "the acronyms were not loaded";
    return lines.isEmpty() ? "no chat lines" : nullptr;
}

// range(0): the rule off (0) or on (1); range(1): 0 for the table's lines,
// else messages of about that many characters made of them; range(2): 1
// for the English lines alone, which are guessed at and then go the whole
// English way (a line in another language skips the acronyms and the
// shorthand, which makes up for its guess).
void BM_SpeakableTextPath(benchmark::State &state)
{
    LanguageProgram program(state.range(0) != 0);
    const QStringList lines = benchLines(state.range(1), state.range(2) != 0);
    if (const char *why = unready(program, lines)) {
        state.SkipWithError(why);
        return;
    }
    qsizetype n = 0;
    for (auto _ : state)
        program.say(lines.at(n++ % lines.size()));
    if (program.sink.count != n)
        state.SkipWithError("not every message was handed on");
    state.SetItemsProcessed(n);
    state.counters["switched"] = benchmark::Counter(double(program.sink.switched) / double(n));
}
BENCHMARK(BM_SpeakableTextPath)
    ->ArgsProduct({{0, 1}, {0, 2000}, {0, 1}})
    ->ArgNames({"inLanguage", "size", "englishOnly"})
    ->Unit(benchmark::kMicrosecond);

// The same two ways side by side: each iteration says the same few lines
// with the rule off and with it on, timed apart, in turn first, so that a
// machine busy with other work weighs on both alike. Counters: the time a
// message takes each way, and what the rule adds (percent).
void BM_AddedByTheGuess(benchmark::State &state)
{
    LanguageProgram off(false);
    LanguageProgram on(true);
    const QStringList lines = benchLines(state.range(0), state.range(1) != 0);
    const char *why = unready(off, lines);
    if (why || (why = unready(on, lines))) {
        state.SkipWithError(why);
        return;
    }
    using Clock = std::chrono::steady_clock;
    constexpr qsizetype Batch = 8;
    Clock::duration offTime{}, onTime{};
    qsizetype n = 0;
    bool offFirst = true;
    for (auto _ : state) {
        const auto sayBatch = [&](LanguageProgram &program) {
            const Clock::time_point start = Clock::now();
            for (qsizetype i = 0; i < Batch; ++i)
                program.say(lines.at((n + i) % lines.size()));
            return Clock::now() - start;
        };
        if (offFirst) {
            offTime += sayBatch(off);
            onTime += sayBatch(on);
        } else {
            onTime += sayBatch(on);
            offTime += sayBatch(off);
        }
        offFirst = !offFirst;
        n += Batch;
    }
    if (off.sink.count != n || on.sink.count != n)
        state.SkipWithError("not every message was handed on");
    const double offMessage = std::chrono::duration<double, std::micro>(offTime).count() / double(n);
    const double onMessage = std::chrono::duration<double, std::micro>(onTime).count() / double(n);
    state.SetItemsProcessed(n);
    state.counters["off_us"] = offMessage;
    state.counters["on_us"] = onMessage;
    state.counters["added_pct"] = 100.0 * (onMessage - offMessage) / offMessage;
}
BENCHMARK(BM_AddedByTheGuess)
    ->ArgsProduct({{0, 2000}, {0, 1}})
    ->ArgNames({"size", "englishOnly"})
    ->Unit(benchmark::kMicrosecond);

// The guess alone, on the table's lines; range(0): 1 for the English lines
// alone, most of which are told by their words.
void BM_Guess(benchmark::State &state)
{
    const Cld2LanguageGuesser guesser;
    const QStringList lines = tableLines(state.range(0) != 0 ? QByteArray("en") : QByteArray());
    qsizetype n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(guesser.guess(lines.at(n++ % lines.size())));
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_Guess)->Arg(0)->Arg(1)->ArgName("englishOnly")->Unit(benchmark::kMicrosecond);

// The voice chosen for each line, guess included, as the path asks for it.
void BM_Choose(benchmark::State &state)
{
    const Cld2LanguageGuesser guesser;
    EspeakSpeech espeak{std::make_shared<MemorySink>()};
    monitor::LanguageVoices languages{guesser, espeak};
    const QStringList lines = tableLines(state.range(0) != 0 ? QByteArray("en") : QByteArray());
    const int buddy = espeak.findBestVoice(QStringLiteral("en-us"));
    qsizetype n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(languages.choose(lines.at(n++ % lines.size()), buddy).voice);
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_Choose)->Arg(0)->Arg(1)->ArgName("englishOnly")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv);
}

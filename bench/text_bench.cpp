// Speed of the text rules against the step-by-step transcription of the
// rules (text_transcription.h), in the same run. The fast versions must give
// the same output; tests/text/tst_transcription.cpp checks that.

#include "text_transcription.h"

#include "base/readingrules.h"
#include "base/settingsstore.h"
#include "dictionaries/dictionaryfile.h"
#include "monitor/conversation.h"
#include "text/chatrules.h"
#include "text/emojispeech.h"
#include "text/profileshorthand.h"
#include "text/rewritetext.h"
#include "text/speakabletext.h"
#include "text/stripmarkup.h"

#include <benchmark/benchmark.h>

using namespace vocalia;

namespace {

using IdlePump = IdleEventPump;

// The list is a function-local static, built on the first call and then handed out by reference,
// so a timed loop walks the same 20 lines without building them again. Several benchmarks multiply
// its size into their item counts, so lines can be added or removed here without touching them.
const QStringList &chatLines()
{
    static const QStringList lines{
        "lol",
        "that was so funny lol",
        "brb",
        "ok gotta go ttyl",
        "hey whats up?",
        "not much, you?",
        "i dunno tbh it was ok",
        "oh btw im 23 year old male from new york",
        "hi there :)",
        "omg that is so cool!!",
        "can you send me the pics asap",
        "my mom says i have to do my homework first :(",
        "see http://www.example.com/pics lol",
        "imho the first movie was better",
        "ok thx bye xoxo",
        "where are you from?",
        "i am at school right now, talk later",
        "we broke up </3",
        "rofl you are crazy",
        "afk for a minute, phone",
    };
    return lines;
}

// Reads the file on the first call and keeps the entries for the rest of the run.
// VOCALIA_ACRONYM_FILE must be defined by the build as a quoted string, because QStringLiteral
// accepts nothing but a literal.
const QList<text::DictionaryEntry> &acronyms()
{
    static const QList<text::DictionaryEntry> entries =
        dictionaries::loadDictionaryFile(QStringLiteral(VOCALIA_ACRONYM_FILE));
    return entries;
}

void RewriteText_Fast(benchmark::State &state)
{
    // Built before the loop starts, so the cost of preparing the dictionary stays out of the
    // measured time.
    const text::RewriteDictionary dictionary(acronyms());
    for (auto _ : state) {
        // One iteration is a pass over all the chat lines. DoNotOptimize uses each result, without
        // which the compiler could drop the work being measured.
        for (const QString &line : chatLines())
            benchmark::DoNotOptimize(text::rewriteText(line, dictionary));
    }
    // Counting lines rather than passes makes the reported rate lines per second, which can be
    // held directly against RewriteText_Transcription.
    state.SetItemsProcessed(state.iterations() * chatLines().size());
}
BENCHMARK(RewriteText_Fast);

// Takes the plain entry list instead of a prepared dictionary: the transcription upper-cases and
// searches for every entry again on each call, and that repeated work is part of what is timed.
void RewriteText_Transcription(benchmark::State &state)
{
    for (auto _ : state) {
        for (const QString &line : chatLines())
            benchmark::DoNotOptimize(transcription::RewriteText(line, acronyms()));
    }
    state.SetItemsProcessed(state.iterations() * chatLines().size());
}
BENCHMARK(RewriteText_Transcription);

// The whole chain as the program runs it, the dictionaries held in stores:
// each line costs about what RewriteText_Fast's do, as a store makes its
// rewrite form once and keeps it until the entries change.
void SpeakableText_Stores(benchmark::State &state)
{
    // Both stores and the pair made from them live outside the loop. Building them inside would
    // throw away the kept rewrite form on each pass and measure its making instead of its use.
    const text::DictionaryStore acronymStore(acronyms());
    const text::DictionaryStore translations;
    const text::ChatDictionaries dictionaries{acronymStore, translations};
    for (auto _ : state) {
        // The two flags have the same values in SpeakableText_ReadingRules and ReadingRules_Alone.
        // Change them in all three together, or their times no longer describe the same path.
        for (const QString &line : chatLines())
            benchmark::DoNotOptimize(text::speakableText(line, dictionaries, true, false));
    }
    state.SetItemsProcessed(state.iterations() * chatLines().size());
}
BENCHMARK(SpeakableText_Stores);

// Settings held in memory, for the reading rules.
class MapStore : public SettingsStore
{
public:
    explicit MapStore(QHash<QString, QString> values) : m_values(std::move(values)) {}
    // A key that was never set gives back the caller's default. rulesOn() depends on this: it
    // turns a rule off by leaving its key out, not by storing an off value.
    QString readSetting(const QString &key, const QString &defaultValue) const override
    {
        return m_values.value(key, defaultValue);
    }
    // Writes stay in this object's hash and replace an earlier value under the same key; nothing
    // reaches the disk.
    void writeSetting(const QString &key, const QString &value) override { m_values.insert(key, value); }

private:
    QHash<QString, QString> m_values;
};

// The reading rules' settings, each with a list of a realistic size; most
// of the chat lines pass them and are shaped too.
const QList<QPair<QString, QString>> &ruleSettings()
{
    // The lambda runs once, when the static is first initialised, so the joined name list is not
    // made again on later calls.
    static const QList<QPair<QString, QString>> settings = [] {
        QStringList names;
        // Gives troll0 to troll199. The sender used with these settings is bob, who is not among
        // them, so the name rule has to find that nothing matches and the line goes on to the
        // other rules.
        for (int i = 0; i < 200; ++i)
            names << QStringLiteral("troll%1").arg(i);
        // The order matters: rulesOn() picks a rule by its position here, and the benchmark's
        // argument range is written to fit these seven entries. Inserting a rule in the middle
        // renumbers the ones after it.
        return QList<QPair<QString, QString>>{
            {QStringLiteral("IgnoreNames"), names.join(u',')},
            {QStringLiteral("IgnorePattern"), QStringLiteral("^\\[bot\\]|free money")},
            {QStringLiteral("IgnorePrefixes"), QStringLiteral("!./")},
            {QStringLiteral("OnlyKeywords"),
             QStringLiteral("deploy, release notes, lol, ok, you, i, the, that, "
                            "my, we, see, hey, where, afk, brb, hi, omg, alice")},
            {QStringLiteral("MaxLength"), QStringLiteral("40")},
            {QStringLiteral("SqueezeRepeats"), QStringLiteral("1")},
            {QStringLiteral("Emoji"), QStringLiteral("1")}};
    }();
    return settings;
}

// which: 0 every rule off, 1 every rule on, 2 on the one rule of
// ruleSettings() at which - 2.
ReadingRules rulesOn(qsizetype which)
{
    QHash<QString, QString> values;
    for (qsizetype i = 0; i < ruleSettings().size(); ++i) {
        // With which at 5, only i = 3 passes, so OnlyKeywords is the one value stored. With 0
        // nothing passes, since i + 2 is never below 2, and 1 takes every entry.
        if (which == 1 || which == i + 2)
            values.insert(ruleSettings().at(i).first, ruleSettings().at(i).second);
    }
    ReadingRules rules;
    // The store is a temporary that is gone after this statement, so load() must read all it needs
    // during the call.
    rules.load(MapStore(values));
    return rules;
}

// The speakable-text path of SpeakableText_Stores with the reading rules
// before and after it, as the readers run them; range(0) as rulesOn() takes
// it. The rules should cost under 5 % of the path.
void SpeakableText_ReadingRules(benchmark::State &state)
{
    const text::DictionaryStore acronymStore(acronyms());
    const text::DictionaryStore translations;
    const text::ChatDictionaries dictionaries{acronymStore, translations};
    // Loaded once per argument, outside the timing, so the figures show the cost of applying rules
    // and not of parsing them.
    const ReadingRules rules = rulesOn(state.range(0));
    const QString sender = QStringLiteral("bob");
    for (auto _ : state) {
        for (const QString &line : chatLines()) {
            // A line that is held back skips speakableText() as well. A rule that stops many lines
            // can therefore make the whole path faster, which is why the keyword list is chosen to
            // let most of them pass.
            if (text::letsThrough(rules, sender, line))
                benchmark::DoNotOptimize(
                    text::shapeForSpeech(rules, text::speakableText(line, dictionaries, true, false)));
        }
    }
    // Every chat line counts as an item, including those held back, so the rate has the same base
    // for each setting of the rules.
    state.SetItemsProcessed(state.iterations() * chatLines().size());
}
// Nine runs: 0 for no rules, 1 for all of them, and 2 to 8 for the seven entries of ruleSettings()
// one at a time. A new entry there needs the upper end raised by one.
BENCHMARK(SpeakableText_ReadingRules)->DenseRange(0, 8);

// The reading rules alone, every rule on, on each chat line and on its
// speakable text, every line passing as if it were let through: their
// time per line against SpeakableText_Stores' is their share of the path.
void ReadingRules_Alone(benchmark::State &state)
{
    const text::DictionaryStore acronymStore(acronyms());
    const text::DictionaryStore translations;
    const text::ChatDictionaries dictionaries{acronymStore, translations};
    // The speakable texts are made before timing starts, in the order of chatLines(), so that
    // spoken.at(i) belongs to chatLines().at(i) in the loop below.
    QStringList spoken;
    for (const QString &line : chatLines())
        spoken << text::speakableText(line, dictionaries, true, false);
    const ReadingRules rules = rulesOn(1);
    const QString sender = QStringLiteral("bob");
    for (auto _ : state) {
        for (qsizetype i = 0; i < chatLines().size(); ++i) {
            // The answer is used only to keep the call alive. Acting on it would skip the shaping
            // of lines held back and make the cost per line look smaller.
            benchmark::DoNotOptimize(text::letsThrough(rules, sender, chatLines().at(i)));
            benchmark::DoNotOptimize(text::shapeForSpeech(rules, spoken.at(i)));
        }
    }
    state.SetItemsProcessed(state.iterations() * chatLines().size());
}
BENCHMARK(ReadingRules_Alone);

// A pattern that backtracks without end, on 10,000 letters it cannot
// match: the bound on the match ends each call within milliseconds.
void IgnorePattern_Runaway(benchmark::State &state)
{
    const MapStore store({{QStringLiteral("IgnorePattern"), QStringLiteral("(a+)+$")}});
    ReadingRules rules;
    rules.load(store);
    // The closing b keeps $ from matching after the run of a's, and the nested repeats can divide
    // that run in a vast number of ways, so the match cannot fail quickly by itself.
    const QString message = QString(10000, u'a') + u'b';
    for (auto _ : state)
        benchmark::DoNotOptimize(text::letsThrough(rules, QStringLiteral("bob"), message));
}
BENCHMARK(IgnorePattern_Runaway)->Unit(benchmark::kMillisecond);

// Every rule on, a name list of 10,000 names and messages up to 1 MB: the
// time grows in step with the message.
void ReadingRules_LongMessage(benchmark::State &state)
{
    QStringList names;
    for (int i = 0; i < 10000; ++i)
        names << QStringLiteral("troll%1").arg(i);
    QHash<QString, QString> values;
    // Starts from the shared settings and then overwrites two of them; insert() on a QHash
    // replaces the value of a key already there, so these later inserts must follow the loop.
    for (const auto &[key, value] : ruleSettings())
        values.insert(key, value);
    values.insert(QStringLiteral("IgnoreNames"), names.join(u','));
    // Neither keyword occurs in the filler text, so the only hit is the deploy appended at the
    // very end and the keyword search has to cross the whole message.
    values.insert(QStringLiteral("OnlyKeywords"), QStringLiteral("deploy, release notes"));
    ReadingRules rules;
    rules.load(MapStore(values));
    QString message;
    // Whole copies of the filler are added until the size is reached, so the message may run past
    // range(0) by less than one copy, plus the final keyword.
    while (message.size() < state.range(0))
        message += QStringLiteral("so sooooo many words 🎉 and more words and words ");
    message += QStringLiteral("deploy");
    for (auto _ : state) {
        // The sender is close to the listed troll77 but has a letter more, so it is not equal to
        // any name in the list. If the message were held back, shaping would drop out of the
        // measurement.
        if (text::letsThrough(rules, QStringLiteral("Troll77x"), message))
            benchmark::DoNotOptimize(text::shapeForSpeech(rules, message));
    }
    // size() counts UTF-16 units, so the reported byte rate is really characters per second. The
    // other text benchmarks count the same way, and the rates can be compared with each other.
    state.SetBytesProcessed(state.iterations() * message.size());
    state.SetComplexityN(state.range(0));
}
// Runs at 64 K, 256 K and 1 M. Naming oN fits the times to a straight line, and the reported RMS
// shows how far they stray from it.
BENCHMARK(ReadingRules_LongMessage)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// 10,000 emoji spoken by name: in step with their number.
void SpeakEmoji_Names(benchmark::State &state)
{
    // Each copy holds three emoji, the last one a thumbs-up with a skin-tone modifier that is more
    // than one code point. An argument of 1000 gives 333 copies, so 999 emoji.
    const QString text = QStringLiteral("😀🎉👍🏽 ").repeated(state.range(0) / 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(text::speakEmoji(text, EmojiReading::Names));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(SpeakEmoji_Names)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A conversation of about `bytes` characters with one tag every 20 characters.
QString taggedText(qsizetype bytes)
{
    QString text;
    // The last turn can overshoot by fewer than 15 characters, so the spare 64 are enough for the
    // text to grow without being moved.
    text.reserve(bytes + 64);
    int i = 0;
    // Even turns open a bold tag and odd turns close it. Each turn adds 15 characters with one
    // tag, so 64 K of text holds about 4,400 tags for the strippers to remove.
    while (text.size() < bytes)
        text += (i++ % 2 ? QStringLiteral("</B>said word") : QStringLiteral("<B>name word ")) +
                QStringLiteral("  ");
    return text;
}

void StripMarkup_Fast(benchmark::State &state)
{
    const QString text = taggedText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(text::stripMarkup(text, text::YieldHooks()));
    state.SetBytesProcessed(state.iterations() * text.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(StripMarkup_Fast)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 1 << 20)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void StripMarkup_Transcription(benchmark::State &state)
{
    const QString text = taggedText(state.range(0));
    RunState run;
    IdlePump pump;
    for (auto _ : state)
        benchmark::DoNotOptimize(transcription::StripMarkup(text, run, pump));
    state.SetBytesProcessed(state.iterations() * text.size());
    state.SetComplexityN(state.range(0));
}
// Held to a single iteration because the work grows with the square of the size: each tag removed
// means a search from the start and a copy of the rest, and 1 M of this text has about 70,000
// tags.
BENCHMARK(StripMarkup_Transcription)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 1 << 20)
    ->Iterations(1)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// Builds a chat of alternating messages from Bob and me2, the two names runSplit() passes as
// sender and own. Only the second append advances i, so a message and its reply share a number.
// The last message has no <BR> after it, which makes the splitters handle a tail as well.
QString aolConversation(qsizetype bytes)
{
    QString text = QStringLiteral("<HTML><BODY>");
    int i = 0;
    while (text.size() < bytes) {
        text += QStringLiteral("<B><FONT COLOR=\"#ff0000\">Bob</FONT></B>: message %1 lol<BR>").arg(i);
        text += QStringLiteral("<B><FONT COLOR=\"#0000ff\">me2</FONT></B>: reply %1<BR>").arg(i++);
    }
    return text + QStringLiteral("<B>Bob</B>: <I>last</I></FONT></BODY></HTML>");
}

// Each speaker line is followed by one message line, the pairing that the IMWindowClass branch of
// SplitNewText takes in one turn. Chunks starting with Me are dropped there, as they do not start
// with the sender.
QString msnConversation(qsizetype bytes)
{
    QString text;
    int i = 0;
    while (text.size() < bytes)
        text += QStringLiteral("Bob says:\r\nmessage %1\r\nMe says:\r\nreply %1\r\n").arg(i++);
    return text;
}

// One timed loop for both splitters, so a pair of benchmarks differs only in the function called.
// The callable takes the seven arguments in the order used here. The 0 is the announce argument,
// which in the transcription leaves out room notices.
template <typename Split>
void runSplit(benchmark::State &state, const QString &windowClass, const QString &text, Split split)
{
    RunState run;
    IdlePump pump;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            split(windowClass, text, QStringLiteral("Bob"), QStringLiteral("me2"), 0, run, pump));
    state.SetBytesProcessed(state.iterations() * text.size());
    state.SetComplexityN(state.range(0));
}

void SplitNewText_Aol_Fast(benchmark::State &state)
{
    runSplit(state, QStringLiteral("AIM_IMessage"), aolConversation(state.range(0)),
             [](auto &&...args) { return monitor::splitNewText(args...); });
}
BENCHMARK(SplitNewText_Aol_Fast)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 4 << 20)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void SplitNewText_Aol_Transcription(benchmark::State &state)
{
    runSplit(state, QStringLiteral("AIM_IMessage"), aolConversation(state.range(0)),
             [](auto &&...args) { return transcription::SplitNewText(args...); });
}
// Stops at 1 M where the fast version goes on to 4 M, since the transcription copies the remaining
// text after each line. Compare the two at the sizes they share.
BENCHMARK(SplitNewText_Aol_Transcription)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 1 << 20)
    ->Iterations(1)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void SplitNewText_Msn_Fast(benchmark::State &state)
{
    runSplit(state, QStringLiteral("IMWindowClass"), msnConversation(state.range(0)),
             [](auto &&...args) { return monitor::splitNewText(args...); });
}
BENCHMARK(SplitNewText_Msn_Fast)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 4 << 20)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void SplitNewText_Msn_Transcription(benchmark::State &state)
{
    runSplit(state, QStringLiteral("IMWindowClass"), msnConversation(state.range(0)),
             [](auto &&...args) { return transcription::SplitNewText(args...); });
}
BENCHMARK(SplitNewText_Msn_Transcription)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 1 << 20)
    ->Iterations(1)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// Closing tags at the end make the trimming walk back over them.
QString trimInput(qsizetype bytes)
{
    // The filler is nothing but tags, so trimming must remove them one at a time back to the word
    // hello. That word ends the walk, and the opening tags before it stay.
    QString text = QStringLiteral("<HTML><BODY>hello");
    while (text.size() < bytes)
        text += QStringLiteral("<B></B><I></I>");
    return text + QStringLiteral("</FONT></BODY></HTML>");
}

void TrimConversation_Fast(benchmark::State &state)
{
    const QString text = trimInput(state.range(0));
    RunState run;
    IdlePump pump;
    for (auto _ : state)
        benchmark::DoNotOptimize(monitor::trimConversation(text, QStringLiteral("AIM_IMessage"), run, pump));
    state.SetBytesProcessed(state.iterations() * text.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(TrimConversation_Fast)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 4 << 20)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void TrimConversation_Transcription(benchmark::State &state)
{
    const QString text = trimInput(state.range(0));
    RunState run;
    IdlePump pump;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            transcription::TrimConversation(text, QStringLiteral("AIM_IMessage"), run, pump));
    state.SetBytesProcessed(state.iterations() * text.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(TrimConversation_Transcription)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 1 << 20)
    ->Iterations(1)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// Many different profile tokens, each replaced on its own.
QString profileText(qsizetype bytes)
{
    // The code zz is not in the transcription's state table, so a sixth of the tokens take the
    // path where no state name is found.
    static const char *const states[] = {"ca", "ny", "tx", "fl", "wa", "zz"};
    QString text;
    int i = 0;
    // Turn 0 gives 13/f/ca/pic and turn 1 gives 14/m/ny. Ages run from 13 to 72, every third token
    // is f and every seventh has /pic, so the mix repeats after 420 turns.
    while (text.size() < bytes) {
        text += QStringLiteral("asl? %1/%2/%3%4 cool ")
                    .arg(13 + i % 60)
                    .arg(i % 3 ? QStringLiteral("m") : QStringLiteral("f"))
                    .arg(QLatin1String(states[i % 6]))
                    .arg(i % 7 ? QString() : QStringLiteral("/pic"));
        ++i;
    }
    return text;
}

void ExpandProfileShorthand_Fast(benchmark::State &state)
{
    const QString text = profileText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(text::expandProfileShorthand(text, false));
    state.SetBytesProcessed(state.iterations() * text.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ExpandProfileShorthand_Fast)
    ->RangeMultiplier(4)
    ->Range(16 << 10, 4 << 20)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void ExpandProfileShorthand_Transcription(benchmark::State &state)
{
    const QString text = profileText(state.range(0));
    RunState run;
    for (auto _ : state)
        benchmark::DoNotOptimize(transcription::ExpandProfileShorthand(text, run));
    state.SetBytesProcessed(state.iterations() * text.size());
    state.SetComplexityN(state.range(0));
}
// The range ends at 256 K because each round of the transcription upper-cases the whole text
// several times before it replaces one token.
BENCHMARK(ExpandProfileShorthand_Transcription)
    ->RangeMultiplier(4)
    ->Range(16 << 10, 256 << 10)
    ->Iterations(1)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace

// Defines main(), so it has to stand outside the unnamed namespace, where main would not be the
// program's entry point.
BENCHMARK_MAIN();

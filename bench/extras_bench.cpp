// Reading a document field by field as it goes, against reading it whole and
// splitting it, in the same run: the streaming reader must stay close to the
// plain reference while holding only a chunk in memory.

#include "dictionaries/dictionarytable.h"
#include "extras/commafieldreader.h"

#include <QBuffer>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

using namespace vocalia;

namespace {

const QByteArray &document()
{
    static const QByteArray text = [] {
        QByteArray out;
        while (out.size() < 4 * 1024 * 1024)
            out += "It was a dark and stormy night, the rain fell in torrents,\n\"except, at occasional "
                   "intervals\", "
                   "when it was checked by a violent gust of wind\n";
        return out;
    }();
    return text;
}

void FieldReader_Streaming(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray copy = document();
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        extras::CommaFieldReader reader(buffer);
        qsizetype fields = 0;
        while (!reader.atEnd()) {
            benchmark::DoNotOptimize(reader.nextField());
            ++fields;
        }
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(state.iterations() * document().size());
}
BENCHMARK(FieldReader_Streaming)->Unit(benchmark::kMillisecond);

// Reference: the whole document in memory, split on commas and line ends
// (quotes not honoured).
void FieldReader_WholeSplitReference(benchmark::State &state)
{
    static const QRegularExpression delimiters(QStringLiteral("[,\\n]"));
    for (auto _ : state) {
        const QString text = QString::fromUtf8(document());
        const QStringList fields = text.split(delimiters);
        qsizetype count = 0;
        for (const QString &field : fields) {
            benchmark::DoNotOptimize(field.trimmed());
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * document().size());
}
BENCHMARK(FieldReader_WholeSplitReference)->Unit(benchmark::kMillisecond);

QList<dictionaries::EntryRow> entryRows()
{
    QList<dictionaries::EntryRow> rows;
    for (int i = 0; i < 20000; ++i)
        rows.append(
            {QStringLiteral("word%1").arg((i * 7919) % 20000), QStringLiteral("translation %1").arg(i)});
    return rows;
}

void SortEntryRows_Table(benchmark::State &state)
{
    const auto rows = entryRows();
    for (auto _ : state) {
        auto copy = rows;
        dictionaries::sortEntryRows(copy, 0, true);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(SortEntryRows_Table)->Unit(benchmark::kMillisecond);

// Reference: a plain sort of the words alone.
void SortEntryRows_PlainStringsReference(benchmark::State &state)
{
    QStringList words;
    for (const auto &row : entryRows())
        words << row.word;
    for (auto _ : state) {
        auto copy = words;
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(SortEntryRows_PlainStringsReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

#include "fuzzinput.h"
#include "text_transcription.h"

#include "dictionaries/dictionaryfile.h"
#include "text/rewritetext.h"

using namespace vocalia;

// The input holds dictionary lines (".imt" lines, up to the first form feed)
// and then the text to rewrite.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = fuzz::TextFrom(data, size);
    const qsizetype split = input.indexOf(u'\f');
    const QString dictionary = split < 0 ? QString() : input.left(split);
    const QString text = split < 0 ? input : input.mid(split + 1);

    QList<text::DictionaryEntry> entries;
    for (const QString &line : dictionary.split(u'\n', Qt::SkipEmptyParts))
        entries.append(dictionaries::decodeDictionaryLine(line));
    const QString rewritten = text::rewriteText(text, text::RewriteDictionary(entries));
    if (fuzz::ComparesWithReference(input))
        fuzz::ExpectSame(rewritten == transcription::RewriteText(text, entries), "RewriteText");
    return 0;
}

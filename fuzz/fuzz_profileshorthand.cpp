#include "fuzzinput.h"
#include "text_transcription.h"

#include "text/profileshorthand.h"

using namespace vocalia;

// The shorthand transcription upper-cases the whole text several times for
// every shorthand it expands, which makes it far slower than the other
// transcriptions on long inputs. The rule reads no further than the blanks
// around a shorthand, so short inputs already hold every way two shorthands
// can touch.
constexpr qsizetype ShorthandReferenceLimit = 256;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::TextFrom(data, size);
    RunState state;
    const QString expanded = text::expandProfileShorthand(text, state.stopRequested);
    if (fuzz::ComparesWithReference(text, ShorthandReferenceLimit))
        fuzz::ExpectSame(expanded == transcription::ExpandProfileShorthand(text, state),
                         "ExpandProfileShorthand");
    return 0;
}

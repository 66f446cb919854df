#include "fuzzinput.h"
#include "text_transcription.h"

#include "text/profileshorthand.h"

using namespace vocalia;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::TextFrom(data, size);
    RunState state;
    const QString expanded = text::expandProfileShorthand(text, state.stopRequested);
    if (fuzz::ComparesWithReference(text))
        fuzz::ExpectSame(expanded == transcription::ExpandProfileShorthand(text, state),
                         "ExpandProfileShorthand");
    return 0;
}

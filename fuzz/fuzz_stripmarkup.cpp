#include "fuzzinput.h"
#include "text_transcription.h"

#include "monitor/conversation.h"
#include "text/stripmarkup.h"

using namespace vocalia;

namespace {
using IdlePump = IdleEventPump;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::TextFrom(data, size);
    RunState state;
    IdlePump pump;
    fuzz::ExpectSame(text::stripMarkup(text, monitor::yieldHooks(state, pump)) ==
                         transcription::StripMarkup(text, state, pump),
                     "StripMarkup");
    return 0;
}

#include "fuzzinput.h"
#include "text_transcription.h"

#include "monitor/conversation.h"

using namespace vocalia;

namespace {
using IdlePump = IdleEventPump;
} // namespace

// The first byte also picks the window class, the sender, the own name and
// whether arrivals are announced.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const classes[] = {"AIM_IMessage", "AIM_ChatWnd", "IMWindowClass"};
    static const char *const names[] = {"Bob", "", "me2", "b"};
    const uint8_t pick = data[0];
    const QString windowClass = QString::fromLatin1(classes[(pick >> 1) % 3]);
    const QString sender = QString::fromLatin1(names[(pick >> 3) % 4]);
    const QString own = QString::fromLatin1(names[(pick >> 5) % 4]);
    const int announce = pick >> 7;
    const QString text = fuzz::TextFrom(data, size);

    RunState state;
    IdlePump pump;
    fuzz::ExpectSame(monitor::trimConversation(text, windowClass, state, pump) ==
                         transcription::TrimConversation(text, windowClass, state, pump),
                     "TrimConversation");
    fuzz::ExpectSame(monitor::splitNewText(windowClass, text, sender, own, announce, state, pump) ==
                         transcription::SplitNewText(windowClass, text, sender, own, announce, state, pump),
                     "SplitNewText");
    return 0;
}

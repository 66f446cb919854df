#pragma once

// What the accessibility adapter's source files share: the calls to another
// program with their time-out bookkeeping, and small helpers over the
// accessibility library. Only the adapter includes it.

#include "base/logcategories.h"
#include "platform/accessibility/atspiaccessibility.h"
#include "platform/accessibility/atspibus.h"
#include "platform/accessibility/glibptr.h"
#include "platform/accessibility/gobjectref.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringDecoder>

#include <atspi/atspi.h>

namespace vocalia {

namespace atspidetail {

using Object = GObjectRef<AtspiAccessible>;

inline constexpr int SearchBudget = 800; // objects looked at in one control search
inline constexpr int SearchDepth = 24;

inline bool hasState(AtspiAccessible *object, AtspiStateType state)
{
    const auto states = GObjectRef<AtspiStateSet>::adopt(atspi_accessible_get_state_set(object));
    return states && atspi_state_set_contains(states.get(), state);
}

// Text controls a user types into; the conversation view is read-only.
inline bool isEditable(AtspiAccessible *object)
{
    return hasState(object, ATSPI_STATE_EDITABLE);
}

// Takes over a string the library returns.
inline QString takeUtf8(gchar *text)
{
    const GCharPtr owned(text);
    return owned ? QString::fromUtf8(owned.get()) : QString();
}

// Takes over a range of a text the library returns, every character of it:
// a U+FEFF (zero width no-break space) that starts the range belongs to the
// text, where QString::fromUtf8 would drop it as a byte order mark and the
// range would seem to end the text early.
inline QString takeTextRange(gchar *text)
{
    const GCharPtr owned(text);
    if (!owned)
        return QString();
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(owned.get()));
}

} // namespace atspidetail

// One or more calls to a program: a failure that took the whole time-out
// holds the program back, and calls that keep running out mark it as not
// answering (said once, and once more when it answers again).
struct AtspiAccessibility::Call
{
    Call(AtspiAccessibility &self, std::uint32_t pid) : self(self), pid(pid)
    {
        atspibus::drain();
        timer.start();
    }
    GErrorOut out() { return GErrorOut(error); }
    bool failed()
    {
        const GErrorPtr failure = std::move(error);
        const std::chrono::milliseconds took(timer.restart());
        if (!failure)
            return false;
        const UnansweringPrograms::Failure kind = self.m_unanswering.failed(pid, took);
        if (kind != UnansweringPrograms::Failure::Answer)
            qCDebug(logging::accessibility, "a call to process %u ran out after %lld ms; %s", pid,
                    qlonglong(took.count()),
                    kind == UnansweringPrograms::Failure::Held ? "it is held back" : "it is left alone");
        if (kind == UnansweringPrograms::Failure::NotAnswering)
            self.noteAnswering(pid, false);
        return true;
    }
    // The call that just succeeded reached the program itself (the library
    // answers many others from what it keeps): it answers.
    void answered()
    {
        if (self.m_unanswering.answered(pid))
            self.noteAnswering(pid, true);
    }

    AtspiAccessibility &self;
    std::uint32_t pid;
    QElapsedTimer timer;
    GErrorPtr error;
};

} // namespace vocalia

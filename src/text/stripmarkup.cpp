#include "text/stripmarkup.h"

#include "base/eventpump.h"
#include "base/runstate.h"

namespace vocalia::text {

QString StripMarkup(const QString &text, const RunState &state, EventPump &pump)
{
    YieldClock clock;
    return StripMarkup(text, state, pump, clock);
}

// Removing the first tag never leaves a "<" or ">" before the cut, so the
// next first tag is found by searching on from the cut: one pass over the
// text instead of one rescan per tag.
QString StripMarkup(const QString &text, const RunState &state, EventPump &pump, YieldClock &clock)
{
    const QStringView view(text);
    qsizetype from = 0;
    qsizetype lt = view.indexOf(u'<');
    qsizetype gt = view.indexOf(u'>');
    if (lt < 0 || gt < 0 || lt > gt || state.StopRequested)
        return text;

    QString out;
    out.reserve(text.size());
    while (lt >= 0 && gt >= 0 && lt < gt && !state.StopRequested) {
        out.append(view.sliced(from, lt - from));
        from = gt + 1;
        lt = view.indexOf(u'<', from);
        gt = lt < 0 ? -1 : view.indexOf(u'>', from);
        if (clock.StepDone())
            pump.ProcessEvents();
    }
    out.append(view.sliced(from));
    return out;
}

} // namespace vocalia::text

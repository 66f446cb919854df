#include "text/stripmarkup.h"

namespace vocalia::text {

// Removing the first tag never leaves a "<" or ">" before the cut, so the
// next first tag is found by searching on from the cut: one pass over the
// text instead of one rescan per tag.
QString stripMarkup(const QString &text, const YieldHooks &hooks)
{
    const QStringView view(text);
    qsizetype from = 0;
    qsizetype lt = view.indexOf(u'<');
    qsizetype gt = view.indexOf(u'>');
    if (lt < 0 || gt < 0 || lt > gt || hooks.stopRequested())
        return text;

    QString out;
    out.reserve(text.size());
    while (lt >= 0 && gt >= 0 && lt < gt && !hooks.stopRequested()) {
        out.append(view.sliced(from, lt - from));
        from = gt + 1;
        lt = view.indexOf(u'<', from);
        gt = lt < 0 ? -1 : view.indexOf(u'>', from);
    }
    out.append(view.sliced(from));
    return out;
}

} // namespace vocalia::text

#include "sources/aolim/aollines.h"

#include "text/stripmarkup.h"
#include "text/textcase.h"

namespace vocalia {

namespace {

constexpr QStringView AnnouncementPhrases[] = {u"HAS LEFT THE ROOM", u"HAS ENTERED THE ROOM",
                                               u"YOU HAVE JUST ENTERED"};

void handleAolLine(const QString &line, bool oneToOne, const QString &sender, const QString &upperOwnLabel,
                   int announce, QStringList &pieces)
{
    const QString upper = text::upperCase(line);
    if (oneToOne && upper.contains(upperOwnLabel))
        return;
    for (const QStringView phrase : AnnouncementPhrases) {
        if (upper.contains(phrase)) {
            if (announce == 1)
                pieces.append(line);
            return;
        }
    }
    if (oneToOne) {
        const QString label = sender + QStringLiteral(": ");
        const qsizetype at = line.indexOf(label);
        const qsizetype from = at >= 0 ? at + label.size() : sender.size() + 1;
        pieces.append(line.mid(from));
    } else {
        const qsizetype at = line.indexOf(u": ");
        pieces.append(at >= 0 ? line.mid(at + 1) : line);
    }
}

} // namespace

std::optional<QString> trimAolConversation(const QString &text, QStringView endMarker,
                                           const text::YieldHooks &hooks)
{
    const qsizetype end = text.indexOf(endMarker);
    if (end < 0)
        return std::nullopt;
    QStringView trimmed = QStringView(text).first(end);
    // Each cut searches back only over what it removes.
    while (trimmed.endsWith(u'>') && !hooks.stopRequested()) {
        const qsizetype open = trimmed.lastIndexOf(u'<');
        if (open < 0)
            break;
        trimmed = trimmed.first(open);
    }
    return trimmed.toString();
}

void splitAolLines(const QString &text, bool oneToOne, const QString &sender, const QString &ownScreenName,
                   int announce, const text::YieldHooks &hooks, QStringList &pieces)
{
    const QString upperOwnLabel = text::upperCase(ownScreenName) + u':';
    const QStringView view(text);
    qsizetype from = 0;
    for (qsizetype br = view.indexOf(u"<BR>"); br >= 0; br = view.indexOf(u"<BR>", from)) {
        const QString line = view.sliced(from, br + 4 - from).toString();
        handleAolLine(text::stripMarkup(line, hooks), oneToOne, sender, upperOwnLabel, announce, pieces);
        from = br + 4;
    }
    handleAolLine(text::stripMarkup(view.sliced(from).toString(), hooks), oneToOne, sender, upperOwnLabel,
                  announce, pieces);
}

} // namespace vocalia

#include "sources/msn/msnlines.h"

#include "text/textcase.h"

#include <algorithm>

namespace vocalia {

namespace {

constexpr QStringView MsnSafetyNotice =
    u"Never give out your password or credit card number in an instant message conversation.";

// The rest of the text after the first line break and the character after
// it; empty when there is no line break.
QStringView dropLine(QStringView text)
{
    const qsizetype cr = text.indexOf(u'\r');
    return cr < 0 ? QStringView() : text.sliced(std::min(cr + 2, text.size()));
}

QString msnPiece(QStringView chunk)
{
    const qsizetype marker = chunk.indexOf(u") :");
    const qsizetype cut = marker >= 0 ? marker + 6 : 5;
    QString rest = chunk.sliced(std::min(cut, chunk.size())).toString();
    rest.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    rest = text::replaceIgnoringCase(rest, u" says: ", u" : ");
    qsizetype colon = rest.indexOf(u':');
    if (colon < 0)
        colon = rest.indexOf(u'-');
    if (colon < 0)
        return rest;
    return text::trimSpaces(QStringView(rest).sliced(colon + 1)).toString();
}

} // namespace

void splitMsnLines(QStringView text, const QString &sender, QStringList &pieces)
{
    const qsizetype notice = text.indexOf(MsnSafetyNotice);
    if (notice >= 0)
        text = text.sliced(std::min(notice + MsnSafetyNotice.size() + 6, text.size()));
    if (text.isEmpty())
        return;
    if (text.startsWith(u"\r\n"))
        text = text.sliced(2);
    while (!text.isEmpty()) {
        // The first two lines: the sender's line and the message line.
        const qsizetype first = text.indexOf(u'\r');
        const qsizetype second = text.indexOf(u'\r', first < 0 ? 1 : first + 2);
        const QStringView chunk = second >= 0 ? text.first(second) : text;
        if (chunk.startsWith(sender))
            pieces.append(msnPiece(chunk));
        text = dropLine(text);
        text = dropLine(text);
    }
}

} // namespace vocalia

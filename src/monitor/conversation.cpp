#include "monitor/conversation.h"

#include "base/eventpump.h"
#include "base/readingrules.h"
#include "base/runstate.h"
#include "text/chatrules.h"
#include "text/speakabletext.h"
#include "text/stripmarkup.h"
#include "text/textcase.h"

#include <limits>

namespace vocalia::monitor {

namespace {

constexpr QStringView MsnSafetyNotice =
    u"Never give out your password or credit card number in an instant message conversation.";
constexpr QStringView AnnouncementPhrases[] = {u"HAS LEFT THE ROOM", u"HAS ENTERED THE ROOM",
                                               u"YOU HAVE JUST ENTERED"};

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

void splitMsn(QStringView text, const QString &sender, QStringList &pieces)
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

void splitAol(const QString &text, bool oneToOne, const QString &sender, const QString &ownScreenName,
              int announce, const RunState &state, EventPump &pump, QStringList &pieces)
{
    const text::YieldHooks hooks = yieldHooks(state, pump);
    const QString upperOwnLabel = text::upperCase(ownScreenName) + u':';
    const QStringView view(text);
    qsizetype from = 0;
    for (qsizetype br = view.indexOf(u"<BR>"); br >= 0; br = view.indexOf(u"<BR>", from)) {
        const QString line = view.sliced(from, br + 4 - from).toString();
        handleAolLine(text::stripMarkup(line, hooks), oneToOne, sender, upperOwnLabel, announce, pieces);
        from = br + 4;
    }
    pump.processEvents();
    handleAolLine(text::stripMarkup(view.sliced(from).toString(), hooks), oneToOne, sender, upperOwnLabel,
                  announce, pieces);
}

} // namespace

std::optional<QString> trimConversation(const QString &text, const QString &windowClass,
                                        const RunState &state, EventPump &pump)
{
    QStringView marker;
    if (windowClass == QStringView(AolMessageClass))
        marker = u"</FONT></BODY></HTML>";
    else if (windowClass == QStringView(AolChatClass))
        marker = u"</BODY></HTML>";
    else
        return std::nullopt;

    const qsizetype end = text.indexOf(marker);
    if (end < 0)
        return std::nullopt;
    QStringView trimmed = QStringView(text).first(end);
    // Each cut searches back only over what it removes.
    while (trimmed.endsWith(u'>') && !state.stopRequested) {
        const qsizetype open = trimmed.lastIndexOf(u'<');
        if (open < 0)
            break;
        trimmed = trimmed.first(open);
    }
    pump.processEvents();
    return trimmed.toString();
}

QStringList splitNewText(const QString &windowClass, const QString &newText, const QString &sender,
                         const QString &ownScreenName, int announce, const RunState &state, EventPump &pump)
{
    QStringList pieces;
    if (windowClass == QStringView(MsnClass))
        splitMsn(newText, sender, pieces);
    else if (windowClass == QStringView(AolMessageClass))
        splitAol(newText, true, sender, ownScreenName, announce, state, pump, pieces);
    else if (windowClass == QStringView(AolChatClass))
        splitAol(newText, false, sender, ownScreenName, announce, state, pump, pieces);
    return pieces;
}

void splitNewText(const QString &windowClass, const QString &newText, const QString &sender,
                  const QString &ownScreenName, int announce, const RunState &state, EventPump &pump,
                  QStringList &pieces)
{
    pieces += splitNewText(windowClass, newText, sender, ownScreenName, announce, state, pump);
}

QString speakablePiece(const QString &piece, const text::ChatDictionaries &dictionaries, bool acronymsOn,
                       const text::YieldHooks &hooks)
{
    static const ReadingRules noRules;
    return spokenPiece(plainPiece(piece, hooks), noRules, dictionaries, acronymsOn, hooks);
}

QString plainPiece(const QString &piece, const text::YieldHooks &hooks)
{
    return text::trimSpaces(text::stripMarkup(piece, hooks)).toString();
}

QString spokenPiece(const QString &plain, const ReadingRules &rules,
                    const text::ChatDictionaries &dictionaries, bool acronymsOn,
                    const text::YieldHooks &hooks)
{
    return text::shapeForSpeech(
        rules, text::stripMarkup(text::speakableText(plain, dictionaries, acronymsOn, hooks.stopRequested()),
                                 hooks));
}

// The markup loop is linear and lets no events run; it only ends early on
// a stop.
text::YieldHooks yieldHooks(const RunState &state, EventPump &)
{
    return {[&state] { return state.stopRequested; }};
}

QString controlText(const WindowSystem &windows, WindowHandle control)
{
    const int length = windows.textLength(control);
    if (length <= 0)
        return QString();
    return windows.text(control, length < std::numeric_limits<int>::max() ? length + 1 : length);
}

QStringView textAfterSeen(QStringView text, QStringView seen, bool endOnly)
{
    if (const qsizetype at = text.indexOf(seen); at >= 0)
        return text.sliced(at + seen.size());
    if (!endOnly || seen.isEmpty())
        return text;
    // text is seen from some point on, then what is new: seen's last
    // characters stand where that part ends, the latest such place first.
    // A few places are tried, so that a text of one character repeated
    // costs no more than a few scans.
    constexpr qsizetype Tail = 256;
    constexpr int Tries = 4;
    const QStringView tail = seen.last(std::min(Tail, seen.size()));
    qsizetype at = text.lastIndexOf(tail);
    for (int tried = 0; at >= 0 && tried<Tries; ++tried, at = at> 0 ? text.lastIndexOf(tail, at - 1) : -1) {
        const qsizetype end = at + tail.size();
        if (seen.endsWith(text.first(end)))
            return text.sliced(end);
    }
    return text;
}

} // namespace vocalia::monitor

#include "monitor/conversation.h"

#include "base/eventpump.h"
#include "base/readingrules.h"
#include "base/runstate.h"
#include "sources/sourcelist.h"
#include "text/chatrules.h"
#include "text/speakabletext.h"
#include "text/stripmarkup.h"
#include "text/textcase.h"

#include <limits>

namespace vocalia::monitor {

namespace {

// The rules of the client whose conversation windows are of that class;
// null for none.
const WindowClient *windowClientOf(const QString &windowClass)
{
    const SourceDescriptor *source = sourceReadingKind(windowClass);
    return source ? source->windows : nullptr;
}

} // namespace

std::optional<QString> trimConversation(const QString &text, const QString &windowClass,
                                        const RunState &state, EventPump &pump)
{
    const WindowClient *client = windowClientOf(windowClass);
    if (!client || !client->trim)
        return std::nullopt;
    return client->trim(text, yieldHooks(state, pump));
}

QStringList splitNewText(const QString &windowClass, const QString &newText, const QString &sender,
                         const QString &ownScreenName, int announce, const RunState &state, EventPump &pump)
{
    QStringList pieces;
    if (const WindowClient *client = windowClientOf(windowClass); client && client->split)
        client->split(newText, sender, ownScreenName, announce, yieldHooks(state, pump), pieces);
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
                    const text::YieldHooks &hooks, bool english)
{
    return text::shapeForSpeech(rules, text::stripMarkup(text::speakableText(plain, dictionaries, acronymsOn,
                                                                             hooks.stopRequested(), english),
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

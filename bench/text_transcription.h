/*
 * Rewrites chat text with small string helpers whose positions count from 1, where 0 means not
 * found. RewriteText and ExpandProfileShorthand each turn one text into another, while
 * SplitNewText cuts a conversation into messages, sending tagged lines through StripMarkup and
 * then HandleAolLine. TrimConversation works by itself on the closing tags of a whole
 * conversation. The loops that strip, expand and trim read stopRequested and, once it is set,
 * return the text as far as they got. The event pump is run between steps, so that flag has to be
 * read afresh on each turn.
 */
#pragma once

// Plain step-by-step versions of the text rules, written the way the rules
// read: every search from the start, every replacement on a fresh copy. They
// are the yardstick the fast versions are measured against, for speed in
// the benchmarks and for identical output in the tests.

#include "base/eventpump.h"
#include "base/runstate.h"
#include "text/dictionaryentry.h"
#include "text/textcase.h"

#include <QList>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace vocalia::transcription {

// The replace helpers find positions in upper-cased text and cut the original at them, so
// upper-casing must keep the length. If one letter became two, every later cut would be off by
// one.
inline QString UpperCase(const QString &s)
{
    return text::upperCase(s);
}

// trimSpaces() gives a view, and the copy made here lets callers assign the result over the very
// text it came from.
inline QString Trim(const QString &s)
{
    return text::trimSpaces(s).toString();
}

// Position (1-based, 0 = none) of find in s from position start, letter case counting.
inline qsizetype InStr(qsizetype start, const QString &s, const QString &find)
{
    // An empty search text is found at start itself while that lies inside s: in abc, start 3
    // gives 3 and start 4 gives 0.
    if (find.isEmpty())
        return start <= s.size() ? start : 0;
    // indexOf() counts from 0 and gives -1 for a miss, so adding 1 yields both the position and
    // the 0 for none. start must be at least 1, as a negative offset would count from the end.
    return s.indexOf(find, start - 1) + 1;
}

inline qsizetype InStrRev(const QString &s, const QString &find)
{
    return s.lastIndexOf(find) + 1;
}

inline QString Mid(const QString &s, qsizetype start)
{
    // A start past the end gives an empty string, so callers can step beyond the last character
    // without a check.
    return s.mid(start - 1);
}

inline QString Left(const QString &s, qsizetype n)
{
    // QString::left() returns the whole string for a negative count. Callers that pass a found
    // position less 1 must therefore rule out 0 first.
    return s.left(n);
}

// Replace with letter case ignored: occurrences of the upper-cased find in
// the upper-cased text, left to right.
inline QString ReplaceText(const QString &s, const QString &find, const QString &with)
{
    // An empty find would match at the same place for ever, since from would not move on.
    if (find.isEmpty())
        return s;
    const QString upper = UpperCase(s);
    const QString upperFind = UpperCase(find);
    QString out;
    qsizetype from = 0;
    qsizetype hit;
    while ((hit = upper.indexOf(upperFind, from)) >= 0) {
        // The pieces between hits come from s, so their letter case is kept. The search goes on
        // after the hit and never enters the inserted text, so a replacement that contains find
        // does no harm.
        out += s.mid(from, hit - from) + with;
        from = hit + find.size();
    }
    return out + s.mid(from);
}

// ReplaceText, unless the result would be longer than limit characters:
// then the text stays as it is.
inline QString ReplaceTextWithin(const QString &s, const QString &find, const QString &with, qsizetype limit)
{
    if (find.isEmpty())
        return s;
    const QString upper = UpperCase(s);
    const QString upperFind = UpperCase(find);
    qsizetype copies = 0;
    // Steps over the hits just as ReplaceText does, so the count equals the number of replacements
    // it would make.
    for (qsizetype hit = upper.indexOf(upperFind); hit >= 0;
         hit = upper.indexOf(upperFind, hit + find.size()))
        ++copies;
    // With 100 characters and 10 copies of a 3-letter word becoming 20 letters, the result is 100
    // + 10 * 17 = 270. A length equal to the limit is still allowed; above it no copy is replaced
    // at all.
    if (s.size() + copies * (with.size() - find.size()) > limit)
        return s;
    return ReplaceText(s, find, with);
}

// Like ReplaceText, but letter case must match.
inline QString ReplaceBinary(const QString &s, const QString &find, const QString &with)
{
    if (find.isEmpty())
        return s;
    QString out;
    qsizetype from = 0;
    qsizetype hit;
    while ((hit = s.indexOf(find, from)) >= 0) {
        out += s.mid(from, hit - from) + with;
        from = hit + find.size();
    }
    return out + s.mid(from);
}

inline QString StripMarkup(QString text, const RunState &state, EventPump &pump)
{
    while (true) {
        const qsizetype l = InStr(1, text, QStringLiteral("<"));
        const qsizetype g = InStr(1, text, QStringLiteral(">"));
        // Looks only at the first < and the first >. Text such as a > b <B>c comes back unchanged,
        // because its first > stands before the first <, and no later tag is tried.
        if (l == 0 || g == 0 || l >= g || state.stopRequested)
            return text;
        text = Left(text, l - 1) + Mid(text, g + 1);
        pump.processEvents();
    }
}

inline QString RewriteText(QString text, const QList<text::DictionaryEntry> &entries)
{
    // Drops one colon, and only as the very first character; a space before it keeps it in the
    // text.
    if (Left(text, 1) == QStringLiteral(":"))
        text = Mid(text, 2);
    // From here the text is in capitals, while translations go in as they are written. That is why
    // the tests below upper-case the text again for each entry.
    text = Trim(UpperCase(text));
    // No entry may grow the text past sixteen times its length here, or
    // 65536 characters where that is more.
    const qsizetype limit = std::max<qsizetype>(65536, 16 * text.size());
    // Entries run in list order on the result of those before them, so a later entry can also
    // match words that an earlier translation brought in. Reordering the list can change the
    // output.
    for (const text::DictionaryEntry &entry : entries) {
        const QString &w = entry.word;
        const QString &t = entry.translation;
        if (InStr(1, w, QStringLiteral("*")) > 0) {
            // A star means the rest of the word is replaced anywhere, even within other words:
            // *LOL also changes the start of LOLLY. With nothing after the star the text stays as
            // it is.
            text = ReplaceTextWithin(text, Mid(w, InStr(1, w, QStringLiteral("*")) + 1), t, limit);
        } else if (InStr(1, UpperCase(text), UpperCase(Trim(w))) == 1 &&
                   UpperCase(Trim(text)) == UpperCase(Trim(w))) {
            text = ReplaceTextWithin(text, Trim(w), t, limit);
        } else if (InStr(1, UpperCase(text), QStringLiteral(" ") + UpperCase(w) + QStringLiteral(" ")) > 0) {
            // The spaces only decide whether the entry applies; the replacement then takes every
            // occurrence. With U as you, ARE U UP becomes ARE you youP. A word that starts a
            // longer text has no space before it and does not pass this test.
            text = ReplaceTextWithin(text, w, t, limit);
        } else if (InStr(1, UpperCase(text), QStringLiteral(" ") + UpperCase(w)) > 0 &&
                   InStr(1, UpperCase(text), QStringLiteral(" ") + UpperCase(w)) == text.size() - w.size()) {
            // Applies when the first hit ends the text. In SO FUNNY LOL the space before LOL is at
            // 9, which equals 12 - 3.
            text = ReplaceTextWithin(text, w, t, limit);
        }
    }
    // Only the first link is handled. Everything from its tag to the closing quote and bracket
    // becomes the word website, while the link's own text and its end tag remain.
    const qsizetype a = InStr(1, text, QStringLiteral("<A HREF"));
    if (a > 0) {
        const qsizetype b = InStr(a, text, QStringLiteral("\">"));
        if (b > 0)
            text = Left(text, a - 1) + QStringLiteral(" website ") + Mid(text, b + 2);
    }
    return text;
}

inline QString StateName(const QString &code)
{
    static const char *const table[][2] = {
        {"AL", "Alabama"},        {"AK", "Alaska"},       {"AZ", "Arizona"},      {"AR", "Arkansas"},
        {"CA", "California"},     {"CO", "Colorado"},     {"CT", "Connecticut"},  {"DE", "Delaware"},
        {"FL", "Florida"},        {"GA", "Georgia"},      {"HI", "Hawaii"},       {"ID", "Idaho"},
        {"IL", "Illinois"},       {"IN", "Indiana"},      {"IA", "Iowa"},         {"KS", "Kansas"},
        {"KY", "Kentucky"},       {"LA", "Louisiana"},    {"ME", "Maine"},        {"MD", "Maryland"},
        {"MA", "Massachusetts"},  {"MI", "Michigan"},     {"MN", "Minnesota"},    {"MS", "Mississippi"},
        {"MO", "Missouri"},       {"MT", "Montana"},      {"NE", "Nebraska"},     {"NV", "Nevada"},
        {"NH", "New Hampshire"},  {"NJ", "New Jersey"},   {"NM", "New Mexico"},   {"NY", "New York"},
        {"NC", "North Carolina"}, {"ND", "North Dakota"}, {"OH", "Ohio"},         {"OK", "Oklahoma"},
        {"OR", "Oregon"},         {"PA", "Pennsylvania"}, {"RI", "Rhode Island"}, {"SC", "South Carolina"},
        {"SD", "South Dakota"},   {"TN", "Tennessee"},    {"TX", "Texas"},        {"UT", "Utah"},
        {"VT", "Vermont"},        {"VA", "Virginia"},     {"WA", "Washington"},   {"DC", "Washington D.C."},
        {"WV", "West Virginia"},  {"WI", "Wisconsin"},    {"WY", "Wyoming"},
    };
    // The comparison is exact, so the code must come in capitals. An unknown code gives an empty
    // string, which adds nothing to the phrase it is joined to.
    for (const auto &row : table) {
        if (code == QLatin1String(row[0]))
            return QString::fromLatin1(row[1]);
    }
    return {};
}

inline QString ExpandProfileShorthand(QString text, const RunState &state)
{
    // Each round removes a token and puts in a phrase without any slash, so the loop comes to an
    // end. Tokens with M are all dealt with before those with F, wherever they stand.
    while ((InStr(1, UpperCase(text), QStringLiteral("/M/")) > 0 ||
            InStr(1, UpperCase(text), QStringLiteral("/F/")) > 0) &&
           !state.stopRequested) {
        qsizetype p = InStr(1, UpperCase(text), QStringLiteral("/M/"));
        if (p == 0)
            p = InStr(1, UpperCase(text), QStringLiteral("/F/"));
        if (InStr(1, text, QStringLiteral(" ")) > 0) {
            // Walks back from the slash to the space before the token, or to position 1 if there
            // is none. In a text without spaces the walk is skipped: 14/m/ny then gives the token
            // /m/ny, and the 14 left in front still completes the phrase.
            while (text.at(p - 1) != u' ' && !state.stopRequested) {
                p = p - 1;
                if (p == 0) {
                    p = 1;
                    break;
                }
            }
        }
        QString token = Trim(Mid(text, p));
        if (InStr(1, token, QStringLiteral(" ")) > 0)
            token = Trim(Left(token, InStr(1, token, QStringLiteral(" ")) - 1));
        QString suffix;
        if (InStr(1, UpperCase(token), QStringLiteral("/PIC")) > 0)
            suffix = QStringLiteral(" with picture");
        // For 14/m/ny/pic this gives 14 year old, and rest is m/ny/pic. The token always contains
        // a slash here, so the count passed to Left is never negative.
        const QString age =
            Left(token, InStr(1, token, QStringLiteral("/")) - 1) + QStringLiteral(" year old");
        const QString rest = Mid(token, InStr(1, token, QStringLiteral("/")) + 1);
        QString sex;
        if (Left(rest, 1) == QStringLiteral("M") || Left(rest, 1) == QStringLiteral("m"))
            sex = QStringLiteral("Male");
        else if (Left(rest, 1) == QStringLiteral("F") || Left(rest, 1) == QStringLiteral("f"))
            sex = QStringLiteral("Female");
        QString code = rest;
        if (InStr(1, rest, QStringLiteral("/")) > 0)
            code = Mid(rest, InStr(1, rest, QStringLiteral("/")) + 1);
        code = UpperCase(Trim(code));
        // Keeps the two letters after the second slash, so NY/PIC becomes NY.
        if (code.size() > 2)
            code = Left(code, 2);
        const QString phrase =
            age + QStringLiteral(" ") + sex + QStringLiteral(" from ") + StateName(code) + suffix;
        // Replaces every exact copy of the token at once, also where it is the beginning of a
        // longer one.
        text = ReplaceBinary(text, token, phrase);
    }
    return text;
}

inline std::optional<QString> TrimConversation(QString text, const QString &windowClass,
                                               const RunState &state, EventPump &pump)
{
    QString marker;
    if (windowClass == QStringLiteral("AIM_IMessage"))
        marker = QStringLiteral("</FONT></BODY></HTML>");
    else if (windowClass == QStringLiteral("AIM_ChatWnd"))
        marker = QStringLiteral("</BODY></HTML>");
    // No value means the window class has no marker or the marker is absent, which is different
    // from an empty conversation.
    if (marker.isEmpty() || InStr(1, text, marker) == 0)
        return std::nullopt;
    text = Left(text, InStr(1, text, marker) - 1);
    // Takes off one closing tag a turn: hello<B></B> becomes hello<B> and then hello. Other text
    // at the end, or no < left to cut at, ends it.
    while (text.endsWith(u'>') && !state.stopRequested) {
        const qsizetype k = InStrRev(text, QStringLiteral("<"));
        if (k == 0)
            break;
        text = Left(text, k - 1);
        if (InStr(1, text, QStringLiteral("<")) == 0)
            break;
    }
    pump.processEvents();
    return text;
}

inline void HandleAolLine(const QString &line, bool oneToOne, const QString &sender, const QString &own,
                          int announce, QStringList &pieces)
{
    // In a one-to-one window the user's own messages are dropped, recognised by the own name and a
    // colon anywhere in the line, in any letter case.
    if (oneToOne && InStr(1, UpperCase(line), UpperCase(own) + QStringLiteral(":")) > 0)
        return;
    if (InStr(1, UpperCase(line), QStringLiteral("HAS LEFT THE ROOM")) > 0 ||
        InStr(1, UpperCase(line), QStringLiteral("HAS ENTERED THE ROOM")) > 0 ||
        InStr(1, UpperCase(line), QStringLiteral("YOU HAVE JUST ENTERED")) > 0) {
        // A room notice is passed on whole when announce is 1 and otherwise dropped; it never goes
        // through the name removal below.
        if (announce == 1)
            pieces.append(line);
        return;
    }
    if (oneToOne) {
        const qsizetype k = InStr(1, line, sender + QStringLiteral(": "));
        // For Bob: hi with sender Bob, k is 1 and the message starts at 1 + 3 + 2 = 6. Without a
        // match, the name's length and one more character are skipped instead.
        if (k > 0)
            pieces.append(Mid(line, k + sender.size() + 2));
        else
            pieces.append(Mid(line, sender.size() + 2));
    } else {
        const qsizetype k = InStr(1, line, QStringLiteral(": "));
        // In a room the speaker can be anyone, so the cut is at the first colon and space. The
        // space stays at the front of the piece.
        pieces.append(k > 0 ? Mid(line, k + 1) : line);
    }
}

inline QStringList SplitNewText(const QString &windowClass, QString text, const QString &sender,
                                const QString &own, int announce, const RunState &state, EventPump &pump)
{
    QStringList pieces;
    const QString cr = QStringLiteral("\r");
    if (windowClass == QStringLiteral("IMWindowClass")) {
        const QString notice = QStringLiteral(
            "Never give out your password or credit card number in an instant message conversation.");
        if (InStr(1, text, notice) > 0)
            text = Mid(text, InStr(1, text, notice) + notice.size() + 6);
        if (text.isEmpty())
            return pieces;
        if (Left(text, 2) == QStringLiteral("\r\n"))
            text = Mid(text, 3);
        while (!text.isEmpty()) {
            const qsizetype a = InStr(1, text, cr);
            // Starts after the first line break, so b is the end of the second line and the chunk
            // holds a speaker line with its message.
            const qsizetype b = InStr(a + 2, text, cr);
            QString chunk = b > 0 ? Left(text, b - 1) : text;
            if (InStr(1, chunk, sender) == 1) {
                if (InStr(1, chunk, QStringLiteral(") :")) > 0)
                    chunk = Mid(chunk, InStr(1, chunk, QStringLiteral(") :")) + 6);
                else
                    chunk = Mid(chunk, 6);
                // Traced with sender Bob: Bob says:, a line break and message 1 are cut to begin
                // at ays:, the break becomes a space, and the text after the first colon is
                // message 1.
                chunk = ReplaceText(chunk, QStringLiteral("\r\n"), QStringLiteral(" "));
                chunk = ReplaceText(chunk, QStringLiteral(" says: "), QStringLiteral(" : "));
                if (InStr(1, chunk, QStringLiteral(":")) > 0)
                    chunk = Trim(Mid(chunk, InStr(1, chunk, QStringLiteral(":")) + 1));
                else if (InStr(1, chunk, QStringLiteral("-")) > 0)
                    chunk = Trim(Mid(chunk, InStr(1, chunk, QStringLiteral("-")) + 1));
                pieces.append(chunk);
            }
            // Removes the two lines just read. When no second break is left the text is cleared,
            // so the loop ends after an unfinished last pair.
            if (InStr(1, text, cr) > 0)
                text = Mid(text, InStr(1, text, cr) + 2);
            if (InStr(1, text, cr) > 0)
                text = Mid(text, InStr(1, text, cr) + 2);
            else
                text.clear();
        }
        return pieces;
    }
    const bool oneToOne = windowClass == QStringLiteral("AIM_IMessage");
    if (!oneToOne && windowClass != QStringLiteral("AIM_ChatWnd"))
        return pieces;
    const QString br = QStringLiteral("<BR>");
    while (InStr(1, text, br) > 0) {
        // The four characters of <BR> stay on the line for StripMarkup to remove with the other
        // tags.
        const QString line = Left(text, InStr(1, text, br) + 3);
        HandleAolLine(StripMarkup(line, state, pump), oneToOne, sender, own, announce, pieces);
        text = Mid(text, InStr(1, text, br) + 4);
    }
    pump.processEvents();
    // The rest after the last <BR> is handled even when it is empty, so a text that ends in <BR>
    // yields an empty last piece.
    HandleAolLine(StripMarkup(text, state, pump), oneToOne, sender, own, announce, pieces);
    return pieces;
}

} // namespace vocalia::transcription

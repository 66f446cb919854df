#include "platform/accessibility/chatshapes.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace vocalia::chatshapes {

namespace {

constexpr QChar ObjectReplacement(0xFFFC);

bool isLiveValue(const QString &value)
{
    return value == QLatin1String("polite") || value == QLatin1String("assertive");
}

bool hasWord(const QString &words, const QString &word)
{
    return words.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(word);
}

// The list markers a browser puts before a list item's text ("• ", "1. ").
bool isListMarker(const AccessibleNode &node)
{
    return node.attribute(QStringLiteral("tag")) == QLatin1String("::marker");
}

QString withoutListMarker(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("^\\s*(?:[•◦▪‣–-]|\\d+[.)])\\s+"));
    return QString(text).remove(marker);
}

// Whether a child's text stands in its parent's text as itself rather than
// as an object replacement character: Chromium writes its text leaves into
// the parent's text, Firefox gives every child a character of its own.
bool inlineChild(const AccessibleNode &parent, const AccessibleNode &child)
{
    return parent.text.count(ObjectReplacement) != parent.children.size() &&
           child.role == QLatin1String("static");
}

QString flattenedWithout(const AccessibleNode &node, const AccessibleNode *leftOut);

// The node's own text with each embedded child's text where it stands.
QString substituted(const AccessibleNode &node, const AccessibleNode *leftOut)
{
    QString result;
    qsizetype child = 0;
    for (const QChar c : node.text) {
        if (c != ObjectReplacement) {
            result += c;
            continue;
        }
        while (child < node.children.size() && inlineChild(node, node.children.at(child)))
            ++child;
        if (child < node.children.size())
            result += flattenedWithout(node.children.at(child++), leftOut);
    }
    // An inline child left out, or a list marker: its text taken out of
    // the node's own, once.
    for (const AccessibleNode &inlined : node.children) {
        if (inlineChild(node, inlined) && (&inlined == leftOut || isListMarker(inlined))) {
            const qsizetype at = result.indexOf(inlined.text);
            if (at >= 0)
                result.remove(at, inlined.text.size());
        }
    }
    return result;
}

QString flattenedWithout(const AccessibleNode &node, const AccessibleNode *leftOut)
{
    if (&node == leftOut || isListMarker(node))
        return {};
    if (!node.text.isEmpty())
        return substituted(node, leftOut);
    if (node.children.isEmpty())
        return node.name;
    QStringList parts;
    for (const AccessibleNode &child : node.children) {
        const QString part = flattenedWithout(child, leftOut);
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    }
    return parts.join(QLatin1Char(' '));
}

bool isSenderPart(const AccessibleNode &node)
{
    static const QStringList senderClasses = {
        QStringLiteral("from"),         QStringLiteral("sender"),   QStringLiteral("author"),
        QStringLiteral("nick"),         QStringLiteral("username"), QStringLiteral("user-name"),
        QStringLiteral("display-name"),
    };
    const QString classes = node.attribute(QStringLiteral("class"));
    for (const QString &senderClass : senderClasses) {
        if (hasWord(classes, senderClass))
            return true;
    }
    const bool pressable = node.role == QLatin1String("push button") || node.role == QLatin1String("link");
    return pressable && !flattenedWithout(node, nullptr).trimmed().isEmpty();
}

// The row's part that names the sender: the first named button or link, or
// a part marked as the sender's; in a row of text leaves only (Chromium's
// spans), the first of two or more.
const AccessibleNode *senderPart(const AccessibleNode &row)
{
    for (const AccessibleNode &child : row.children) {
        if (isSenderPart(child))
            return &child;
        if (const AccessibleNode *inside = senderPart(child))
            return inside;
    }
    QList<const AccessibleNode *> leaves;
    for (const AccessibleNode &child : row.children) {
        if (!child.children.isEmpty())
            return nullptr;
        if (!isListMarker(child) && !child.text.trimmed().isEmpty())
            leaves << &child;
    }
    return leaves.size() >= 2 && inlineChild(row, *leaves.front()) ? leaves.front() : nullptr;
}

bool isMarkerText(const QString &text)
{
    static const QRegularExpression marker(
        QStringLiteral(
            "^(?:new messages?|unread messages?|\\d+ new messages?|today|yesterday|"
            "(?:mon|tue|wed|thu|fri|sat|sun)[a-z]*,?(?: \\w+ \\d{1,2}| \\d{1,2} \\w+)?(?:,? \\d{4})?|"
            "\\w+ \\d{1,2}, \\d{4}|\\d{1,2} \\w+ \\d{4}|\\d{4}-\\d{2}-\\d{2})$"),
        QRegularExpression::CaseInsensitiveOption);
    return marker.match(text).hasMatch();
}

bool isTypingText(const QString &text)
{
    static const QRegularExpression typing(
        QStringLiteral("\\b(?:is|are) typing(?:\\.\\.\\.|…)?$|^typing(?:\\.\\.\\.|…)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return typing.match(text).hasMatch();
}

} // namespace

bool isMarkedLive(const AccessibleNode &node)
{
    return isLiveValue(node.attribute(QStringLiteral("container-live"))) ||
           isLiveValue(node.attribute(QStringLiteral("live")));
}

bool isLiveList(const AccessibleNode &node, bool insideLive)
{
    if (node.role == QLatin1String("log") ||
        hasWord(node.attribute(QStringLiteral("xml-roles")), QStringLiteral("log")))
        return true;
    if (isLiveValue(node.attribute(QStringLiteral("live"))))
        return true;
    return !insideLive && isLiveValue(node.attribute(QStringLiteral("container-live")));
}

bool isGrowingLog(const AccessibleNode &node)
{
    // A terminal says neither (VTE): the program in it writes, line by line.
    if (node.role == QLatin1String("terminal"))
        return true;
    return node.role == QLatin1String("text") && node.hasState(QStringLiteral("multi-line")) &&
           !node.hasState(QStringLiteral("editable"));
}

bool isChatListRow(const AccessibleNode &node)
{
    return (node.role == QLatin1String("list item") || node.role == QLatin1String("table row")) &&
           readChatListRow(node).has_value();
}

QString flattened(const AccessibleNode &node)
{
    return flattenedWithout(node, nullptr);
}

namespace {

// Tabs are a page's navigation (a side bar's channels, marked live so that
// their unread counts are heard), never something someone said.
bool holdsTabs(const AccessibleNode &node)
{
    if (node.role == QLatin1String("page tab") || node.role == QLatin1String("page tab list"))
        return true;
    return std::any_of(node.children.begin(), node.children.end(), holdsTabs);
}

} // namespace

Row readRow(const AccessibleNode &row)
{
    Row read;
    const QString whole = withoutListMarker(flattened(row)).trimmed();
    if (whole.isEmpty())
        return read;
    if (row.role == QLatin1String("separator") || isMarkerText(whole) || holdsTabs(row)) {
        read.kind = Row::Kind::Marker;
        return read;
    }
    if (isTypingText(whole)) {
        read.kind = Row::Kind::Typing;
        return read;
    }
    read.kind = Row::Kind::Message;
    if (const AccessibleNode *sender = senderPart(row)) {
        read.sender = flattened(*sender).trimmed();
        read.body = withoutListMarker(flattenedWithout(row, sender)).trimmed();
    } else {
        read.body = whole;
    }
    if (read.body.isEmpty()) {
        read.body = read.sender;
        read.sender.clear();
    }
    return read;
}

namespace {

bool isCountOrTime(const QString &text)
{
    static const QRegularExpression countOrTime(
        QStringLiteral("^(?:\\d+|\\d{1,2}:\\d{2}(?: ?[AP]M)?|yesterday|today|now|"
                       "(?:mon|tue|wed|thu|fri|sat|sun)[a-z]*|\\d+ "
                       "?(?:min|h|d)|\\d{1,2}[./]\\d{1,2}(?:[./]\\d{2,4})?)$"),
        QRegularExpression::CaseInsensitiveOption);
    return countOrTime.match(text).hasMatch();
}

void collectLabels(const AccessibleNode &node, QStringList &labels)
{
    if (node.children.isEmpty()) {
        const QString text = (node.text.isEmpty() ? node.name : node.text).trimmed();
        if (!text.isEmpty())
            labels << text;
        return;
    }
    for (const AccessibleNode &child : node.children)
        collectLabels(child, labels);
}

} // namespace

std::optional<ChatListRow> readChatListRow(const AccessibleNode &row)
{
    QStringList labels;
    for (const AccessibleNode &child : row.children)
        collectLabels(child, labels);
    labels.removeIf([](const QString &label) { return isCountOrTime(label); });
    if (labels.size() < 2)
        return std::nullopt;
    ChatListRow read;
    read.name = labels.takeFirst();
    // "bob:" as a label of its own, or "bob: " before the message.
    static const QRegularExpression prefixed(QStringLiteral("^([^:\\s][^:]{0,63}):\\s+(.+)$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    if (labels.size() >= 2 && labels.front().endsWith(QLatin1Char(':'))) {
        read.sender = labels.takeFirst().chopped(1).trimmed();
        read.message = labels.join(QLatin1Char(' '));
    } else if (const auto match = prefixed.match(labels.join(QLatin1Char(' '))); match.hasMatch()) {
        read.sender = match.captured(1).trimmed();
        read.message = match.captured(2);
    } else {
        read.message = labels.join(QLatin1Char(' '));
    }
    return read;
}

namespace {

// The whole lines of text, each without its '\n'; what follows the last
// line end is not a line yet.
QStringList wholeLines(QStringView text)
{
    const qsizetype end = text.lastIndexOf(QLatin1Char('\n'));
    if (end < 0)
        return {};
    return text.left(end).toString().split(QLatin1Char('\n'));
}

// The text less the blank lines at its end (a line end kept after the
// last line that is not blank).
QString withoutBlankEnd(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    if (end == text.size())
        return text;
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), end);
    return lineEnd < 0 ? text : text.left(lineEnd + 1);
}

// The lines of after that are new since before, by the longest run of lines
// both share in order: a run inserted is new; where lines were replaced
// (a terminal's status line, the line being typed), only as many as were
// inserted beyond those replaced, the first of them. With nothing shared, a
// line or two is new (a text cleared and written again); a whole screen of
// others is a window drawn again.
QStringList newLines(QStringList before, QStringList after)
{
    before = before.mid(std::max<qsizetype>(0, before.size() - ComparedLines));
    after = after.mid(std::max<qsizetype>(0, after.size() - ComparedLines));
    const qsizetype rows = before.size() + 1;
    const qsizetype columns = after.size() + 1;
    // common[i][j]: the longest shared run of before[i..] and after[j..].
    std::vector<int> common(std::size_t(rows * columns), 0);
    const auto at = [&](qsizetype i, qsizetype j) -> int & { return common[std::size_t(i * columns + j)]; };
    for (qsizetype i = before.size() - 1; i >= 0; --i) {
        for (qsizetype j = after.size() - 1; j >= 0; --j)
            at(i, j) =
                before.at(i) == after.at(j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    }
    if (at(0, 0) == 0)
        return after.size() > ClearedLinesTold ? QStringList() : after;
    QStringList added;
    QStringList inserted;
    qsizetype replaced = 0;
    const auto endHunk = [&] {
        added += inserted.mid(0, std::max<qsizetype>(0, inserted.size() - replaced));
        inserted.clear();
        replaced = 0;
    };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < before.size() || j < after.size()) {
        if (i < before.size() && j < after.size() && before.at(i) == after.at(j)) {
            endHunk();
            ++i;
            ++j;
        } else if (j < after.size() && (i == before.size() || at(i, j + 1) >= at(i + 1, j))) {
            inserted << after.at(j++);
        } else {
            // Lines gone from the top (scrolled away) replace nothing.
            if (j > 0)
                ++replaced;
            ++i;
        }
    }
    endHunk();
    return added;
}

} // namespace

QString addedLines(const QString &seenText, const QString &nowText, QString *told)
{
    // A terminal shows its whole screen: the rows below the last written
    // are blank, and no lines yet.
    const QString seen = withoutBlankEnd(seenText);
    const QString now = withoutBlankEnd(nowText);
    const qsizetype lastEnd = now.lastIndexOf(QLatin1Char('\n'));
    const QString wholeNow = now.left(lastEnd + 1);
    if (now.startsWith(seen)) {
        const QString added = now.mid(seen.size());
        const QString whole = added.left(added.lastIndexOf(QLatin1Char('\n')) + 1);
        if (told)
            *told = seen + whole;
        return whole;
    }
    if (told)
        *told = wholeNow;
    // Taken away at the end only: nothing new.
    if (seen.startsWith(wholeNow))
        return {};
    // Scrolled, cleared, edited in place: compared line by line.
    const QStringList added = newLines(wholeLines(seen), wholeLines(now));
    return added.isEmpty() ? QString() : added.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace vocalia::chatshapes

#include "monitor/chatviewreader.h"

#include "base/logcategories.h"
#include "base/options.h"
#include "base/runstate.h"
#include "base/transcript.h"
#include "buddies/buddyprofiles.h"
#include "monitor/conversation.h"
#include "monitor/messagepipeline.h"
#include "sources/sourcelist.h"

#include <QSet>
#include <algorithm>

namespace vocalia::monitor {

namespace {

// How many of the last lines seen must appear again to tell where a view
// that lost its top lines goes on.
constexpr int AnchorLines = 3;
// Passes a conversation may go unfound before it counts as closed.
constexpr int MissedPassesKept = 40;
// What is kept of a long conversation's text: only its last lines matter
// for telling what arrives next.
constexpr qsizetype KeptCharacters = 1024 * 1024;

// Drops the beginning of a text kept over a long day, at a line start, once
// it holds twice what is kept.
void keepTail(QString &text)
{
    if (text.size() <= 2 * KeptCharacters)
        return;
    const qsizetype lineStart = text.indexOf(u'\n', text.size() - KeptCharacters);
    text.remove(0, lineStart < 0 ? text.size() - KeptCharacters : lineStart + 1);
}

QString windowKey(WindowHandle window)
{
    return QString::number(static_cast<std::uint64_t>(window));
}

QString conversationKey(WindowHandle window, WindowHandle control)
{
    return windowKey(window) + u'/' + QString::number(static_cast<std::uint64_t>(control));
}

MessageKind messageKind(LineKind kind)
{
    switch (kind) {
    case LineKind::Action:
        return MessageKind::Action;
    case LineKind::Notice:
        return MessageKind::Notice;
    case LineKind::Arrival:
    case LineKind::Departure:
        return MessageKind::Arrival;
    default:
        return MessageKind::Line;
    }
}

} // namespace

const ViewClient *viewClientFor(QStringView windowClass)
{
    const SourceDescriptor *source = sourceReadingKind(windowClass);
    return source ? source->views : nullptr;
}

QString arrivedText(const QString &seen, const QString &now)
{
    if (now.startsWith(seen))
        return now.sliced(seen.size());
    const QStringList seenLines = seen.split(u'\n', Qt::SkipEmptyParts);
    if (seenLines.isEmpty())
        return now;
    const QString anchor = seenLines.mid(std::max<qsizetype>(0, seenLines.size() - AnchorLines)).join(u'\n');
    // The last place where the anchor stands as whole lines.
    for (qsizetype at = now.lastIndexOf(anchor); at >= 0;
         at = at > 0 ? now.lastIndexOf(anchor, at - 1) : -1) {
        const qsizetype end = at + anchor.size();
        // Qt finds an anchor of one NUL character at the text's terminator,
        // past its end.
        if (end > now.size())
            continue;
        if ((at == 0 || now.at(at - 1) == u'\n') && (end == now.size() || now.at(end) == u'\n'))
            return now.sliced(end);
    }
    return now;
}

QList<SpokenLine> linesToSpeak(const QString &arrived, ChatLine (*parseLine)(QStringView),
                               const QStringList &ownNames, bool announce, QString &lastSender, Lines which)
{
    QList<SpokenLine> spoken;
    // The spoken line a continuation joins: the last one of this batch when
    // it is lastSender's message.
    qsizetype open = -1;
    for (QStringView raw : QStringView(arrived).split(u'\n')) {
        ChatLine line = parseLine(raw);
        if (line.history && which == Lines::NewOnly) {
            lastSender.clear();
            open = -1;
            continue;
        }
        switch (line.kind) {
        case LineKind::Continuation:
            if (lastSender.isEmpty() || line.text.trimmed().isEmpty())
                break;
            if (open >= 0) {
                spoken[open].text += u' ' + line.text.trimmed();
            } else {
                spoken.append({lastSender, line.text.trimmed(), MessageKind::Line});
                open = spoken.size() - 1;
            }
            break;
        case LineKind::Other:
            lastSender.clear();
            open = -1;
            break;
        case LineKind::Arrival:
        case LineKind::Departure:
            lastSender.clear();
            open = -1;
            if (announce && !isOwnName(line.sender, ownNames))
                spoken.append({line.sender, line.text, MessageKind::Arrival});
            break;
        case LineKind::Message:
        case LineKind::Notice:
        case LineKind::Action:
            open = -1;
            if (isOwnName(line.sender, ownNames)) {
                lastSender.clear();
                break;
            }
            lastSender = line.sender;
            if (line.kind == LineKind::Action)
                line.text = line.sender + u' ' + line.text;
            if (line.text.trimmed().isEmpty())
                break;
            spoken.append({line.sender, line.text, messageKind(line.kind)});
            open = spoken.size() - 1;
            break;
        }
    }
    return spoken;
}

ChatViewReader::ChatViewReader(RunState &state, const Options &options, WindowSystem &windows,
                               BuddyProfiles &profiles, MessagePipeline &pipeline)
    : m_state(state), m_options(options), m_windows(windows), m_profiles(profiles), m_pipeline(pipeline)
{
}

void ChatViewReader::read(const ViewClient &client, const QString &source, int senderPicture, Pass pass)
{
    m_source = source;
    if (m_namesOf != &client) {
        m_namesOf = &client;
        m_configuredNames = client.configuredNames();
    }
    // Reading rests after a stop until something is spoken again; nothing
    // is learnt about the conversations then.
    if (m_state.stopRequested)
        return;
    ConversationMemory &memory = m_profiles.conversations();
    for (SeenConversation &conversation : memory.seen)
        conversation.visited = false;
    // The windows there, those that listed their conversations (one that
    // listed none: its program is busy, keeps what was seen of it) and those
    // a light pass left as they were.
    QSet<QString> walked;
    QSet<QString> listed;
    QSet<QString> leftAlone;
    for (WindowHandle w = m_windows.findWindow(client.windowClass.toString()); w != NoWindow;
         w = m_windows.nextWindow(w)) {
        // The walk goes on through windows of any class: another client's
        // conversations are not this source's.
        if (!m_windows.hasClass(w, client.windowClass.toString()))
            continue;
        const QString key = windowKey(w);
        walked.insert(key);
        // Listing a window's conversations costs its program a round of
        // calls; one that announces what it adds announces new ones too.
        if (pass == Pass::Light && memory.primed && memory.windows.contains(key) &&
            announcedAsItComes(client, w)) {
            leftAlone.insert(key);
            continue;
        }
        const QList<ConversationView> views = m_windows.conversationViews(w);
        if (!views.isEmpty())
            listed.insert(key);
        for (const ConversationView &view : views)
            readView(client, w, view, senderPicture);
    }
    // Those of windows gone are forgotten, and conversations not found for
    // a while; one missing from a single listing (a page that did not
    // answer in time) is still known when it comes back.
    memory.seen.removeIf([&walked, &listed, &leftAlone](auto entry) {
        SeenConversation &conversation = entry.value();
        const QString window = entry.key().section(u'/', 0, 0);
        if (leftAlone.contains(window))
            return false;
        if (conversation.visited || !listed.contains(window)) {
            conversation.missedPasses = 0;
            return !walked.contains(window);
        }
        return ++conversation.missedPasses > MissedPassesKept;
    });
    if (pass == Pass::Full)
        qCDebug(logging::monitor, "%s pass: %lld windows, %lld listed their conversations, %lld left alone",
                qUtf8Printable(source), qlonglong(walked.size()), qlonglong(listed.size()),
                qlonglong(leftAlone.size()));
    memory.windows = std::move(walked);
    memory.primed = true;
}

bool ChatViewReader::announcedAsItComes(const ViewClient &client, WindowHandle window) const
{
    const Announcing announcing = m_windows.announcing(window);
    return announcing == Announcing::Heard || (announcing == Announcing::Followed && client.announcesText);
}

void ChatViewReader::readView(const ViewClient &client, WindowHandle window, const ConversationView &view,
                              int senderPicture)
{
    const QString key = conversationKey(window, view.control);
    ConversationMemory &memory = m_profiles.conversations();
    auto seen = memory.seen.find(key);
    if (seen != memory.seen.end()) {
        readSeenView(client, *seen, view, senderPicture);
        return;
    }
    TextSince read = m_windows.textSince(view.control, QString(), -1);
    QString now = std::move(read.text);
    // The same lines under another handle (the view was found afresh) or
    // name: the conversation carries on.
    const QString prefix = windowKey(window) + u'/';
    for (auto it = memory.seen.begin(); it != memory.seen.end(); ++it) {
        if (!it->visited && it.key().startsWith(prefix) && !it->text.isEmpty() &&
            arrivedText(it->text, now) != now) {
            SeenConversation carried = *it;
            memory.seen.erase(it);
            seen = memory.seen.insert(key, carried);
            break;
        }
    }
    if (seen != memory.seen.end()) {
        seen->visited = true;
        takeWholeText(client, *seen, std::move(now), read.end, senderPicture, view.name);
        return;
    }
    SeenConversation fresh{now, QString(), true};
    fresh.textEnd = read.end;
    memory.seen.insert(key, fresh);
    m_configuredNames = client.configuredNames();
    Transcript::instance().note(
        QStringLiteral("Reading the conversation \"%1\" of %2.").arg(view.name.left(80), client.windowClass));
    // At the first pass what the views show is old and remembered, not
    // spoken. A conversation opened later came with its first message, and
    // perhaps with history.
    if (!memory.primed)
        return;
    QString lastSender;
    speak(linesToSpeak(now, client.parseLine, ownNames(), m_options.announceChatArrivals == 1, lastSender,
                       Lines::NewOnly),
          senderPicture, view.name);
}

void ChatViewReader::readSeenView(const ViewClient &client, SeenConversation &seen,
                                  const ConversationView &view, int senderPicture)
{
    seen.visited = true;
    TextSince read = m_windows.textSince(view.control, seen.text, seen.textEnd);
    if (!read.grown) {
        takeWholeText(client, seen, std::move(read.text), read.end, senderPicture, view.name);
        return;
    }
    seen.textEnd = read.end;
    if (read.text.isEmpty())
        return;
    seen.text += read.text;
    keepTail(seen.text);
    speakArrived(client, seen, read.text, senderPicture, view.name);
}

void ChatViewReader::takeWholeText(const ViewClient &client, SeenConversation &seen, QString now, qint64 end,
                                   int senderPicture, const QString &conversation)
{
    // A view that had lines and reads empty could not be read this time
    // (its program is busy); what was seen stays.
    if (now.isEmpty() && !seen.text.isEmpty())
        return;
    seen.textEnd = end;
    if (now == seen.text)
        return;
    const QString arrived = arrivedText(seen.text, now);
    seen.text = std::move(now);
    speakArrived(client, seen, arrived, senderPicture, conversation);
}

void ChatViewReader::speakArrived(const ViewClient &client, SeenConversation &seen, const QString &arrived,
                                  int senderPicture, const QString &conversation)
{
    QString lastSender = seen.lastSender;
    const QList<SpokenLine> lines =
        linesToSpeak(arrived, client.parseLine, ownNames(), m_options.announceChatArrivals == 1, lastSender);
    seen.lastSender = lastSender;
    speak(lines, senderPicture, conversation);
}

void ChatViewReader::speak(const QList<SpokenLine> &lines, int senderPicture, const QString &conversation)
{
    if (lines.isEmpty())
        return;
    qCDebug(logging::monitor, "%s: %lld new lines arrived", qUtf8Printable(m_source),
            qlonglong(lines.size()));
    const QDateTime found = QDateTime::currentDateTime();
    QList<Message> messages;
    messages.reserve(lines.size());
    for (const SpokenLine &line : lines)
        messages.append({m_source, conversation, line.sender, line.text, line.kind, MessageForm::Markup,
                         found, senderPicture});
    m_pipeline.take(std::move(messages));
}

QStringList ChatViewReader::ownNames() const
{
    return m_options.myNames + m_configuredNames;
}

} // namespace vocalia::monitor

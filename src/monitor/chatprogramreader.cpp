#include "monitor/chatprogramreader.h"

#include "base/logcategories.h"
#include "base/options.h"
#include "base/runstate.h"
#include "base/transcript.h"
#include "monitor/chatviewreader.h"
#include "monitor/message.h"
#include "monitor/messagepipeline.h"
#include "monitor/notificationreader.h"
#include "sources/anychat/anychatlines.h"
#include "sources/chatline.h"

#include <QDateTime>

#include <utility>

namespace vocalia::monitor {

namespace {

constexpr QChar LeftOutSeparator = u'\t';

// The longest sender name and message kept: a page can put anything in a
// row.
constexpr qsizetype SenderLength = 100;

// How a message is compared between the two ways it can come: a
// notification may cut or wrap it, so its blanks and letter case do not
// count.
QString hearingKey(const QString &text)
{
    return text.simplified().toCaseFolded();
}

QString cutSender(const QString &sender)
{
    QString name = sender.simplified();
    if (name.size() > SenderLength)
        name.truncate(SenderLength);
    return name;
}

} // namespace

ChatProgramReader::ChatProgramReader(RunState &state, const Options &options, EventPump &pump,
                                     MessagePipeline &pipeline, NotificationReader &notifications)
    : m_state(state), m_options(options), m_pump(pump), m_pipeline(pipeline), m_notifications(notifications)
{
    m_elapsed.start();
}

void ChatProgramReader::addWatch(ChatWatch *watch)
{
    if (watch && !m_watches.contains(watch))
        m_watches.append(watch);
}

void ChatProgramReader::startWatching()
{
    if (m_watching && m_followed == m_options.chatApps)
        return;
    m_followed = m_options.chatApps;
    m_watching = true;
    qCDebug(logging::monitor, "chat programs followed: %s", qUtf8Printable(m_followed.join(u", ")));
    for (ChatWatch *watch : std::as_const(m_watches))
        watch->startWatching(m_followed);
}

void ChatProgramReader::stop()
{
    if (m_watching) {
        for (ChatWatch *watch : std::as_const(m_watches))
            watch->stopWatching();
    }
    m_watching = false;
    m_heard.clear();
    m_lastSender.clear();
}

void ChatProgramReader::read(const QString &source, int senderPicture)
{
    startWatching();
    tellProgramsToRestart();
    QList<ChatArrival> arrived;
    for (ChatWatch *watch : std::as_const(m_watches))
        arrived += watch->takeArrivals();
    QList<Message> messages;
    notificationMessages(source, senderPicture, messages);
    // Reading rests after a stop until something is spoken again, and what
    // arrives meanwhile is not kept for later.
    if (m_state.stopRequested)
        return;
    for (const ChatArrival &arrival : std::as_const(arrived))
        messagesOf(arrival, source, senderPicture, messages);
    qCDebug(logging::monitor, "chat programs: %lld arrived, %lld to be read", qlonglong(arrived.size()),
            qlonglong(messages.size()));
    speak(std::move(messages));
}

void ChatProgramReader::tellProgramsToRestart()
{
    QStringList programs;
    for (ChatWatch *watch : std::as_const(m_watches)) {
        for (const QString &program : watch->takeProgramsToRestart()) {
            if (!m_toldRestart.contains(program, Qt::CaseInsensitive) && !programs.contains(program))
                programs.append(program);
        }
    }
    if (programs.isEmpty())
        return;
    m_toldRestart += programs;
    const QString said =
        programs.size() == 1
            ? QStringLiteral("%1 was started before Vocalia could read it: restart %1 to hear its chats.")
                  .arg(programs.first())
            : QStringLiteral(
                  "%1 were started before Vocalia could read them: restart them to hear their chats.")
                  .arg(programs.join(QStringLiteral(", ")));
    Transcript::instance().note(said);
    Message notice;
    notice.source = QStringLiteral("Any chat program");
    notice.text = said;
    notice.form = MessageForm::Plain;
    notice.time = QDateTime::currentDateTime();
    notice.programVoice = true;
    m_pipeline.take({notice});
}

bool ChatProgramReader::ownLine(const QString &sender, bool markedOwn) const
{
    return markedOwn || isOwnName(sender, m_options.myNames);
}

void ChatProgramReader::messagesOf(const ChatArrival &arrival, const QString &source, int senderPicture,
                                   QList<Message> &out)
{
    if (!m_followed.contains(arrival.program.trimmed(), Qt::CaseInsensitive) ||
        leftOut(m_options.chatLeftOut, arrival.program, arrival.conversation))
        return;
    const QString conversation = arrival.conversation.isEmpty() ? arrival.program : arrival.conversation;
    const QDateTime found = QDateTime::currentDateTime();
    auto add = [&](const QString &sender, const QString &text, MessageKind kind) {
        const QString name = cutSender(sender);
        if (name.isEmpty() || text.trimmed().isEmpty() || ownLine(name, arrival.own))
            return;
        if (!firstHearing(text, false))
            return;
        m_places.insert(name, {arrival.program, arrival.conversation});
        out.append({source, conversation, name, text, kind, MessageForm::Plain, found, senderPicture});
    };
    if (arrival.shape != ChatArrival::Shape::GrowingLog) {
        add(arrival.sender, arrival.text, arrival.action ? MessageKind::Action : MessageKind::Line);
        return;
    }
    // A growing log's lines name their senders; a line that goes on from
    // the one before (even of an earlier pass) is said in its voice.
    const QString key = arrival.program + LeftOutSeparator + arrival.conversation;
    QString &lastSender = m_lastSender[key];
    QString added = arrival.text;
    while (added.endsWith(u'\n'))
        added.chop(1);
    const QList<SpokenLine> lines = linesToSpeak(added, growingLogRule(arrival.program), m_options.myNames,
                                                 m_options.announceChatArrivals == 1, lastSender);
    for (const SpokenLine &line : lines)
        add(line.sender, line.text, line.kind);
}

void ChatProgramReader::notificationMessages(const QString &source, int senderPicture, QList<Message> &out)
{
    const QList<NotificationMessage> heard = m_notifications.takeHeard(m_options.chatApps);
    const QDateTime found = QDateTime::currentDateTime();
    for (const NotificationMessage &one : heard) {
        // A notification's summary names the sender, or the conversation
        // ("bob in #room"); a page's notification names the page.
        if (leftOut(m_options.chatLeftOut, one.app, one.sender) || ownLine(one.sender, false))
            continue;
        if (!firstHearing(one.message, true))
            continue;
        m_places.insert(one.sender, {one.app, one.sender});
        out.append({source, one.app, one.sender, one.message, MessageKind::Line, MessageForm::Markup, found,
                    senderPicture});
    }
}

bool ChatProgramReader::firstHearing(const QString &text, bool fromNotification)
{
    const QString key = hearingKey(text);
    const qint64 at = now();
    m_heard.removeIf([at](const Heard &heard) { return at - heard.atMs > BothWaysMs; });
    for (qsizetype i = 0; i < m_heard.size(); ++i) {
        const Heard &heard = m_heard.at(i);
        // The same message the other way: the one hearing is spent. The
        // same text the same way is a new message (people repeat "ok").
        if (heard.fromNotification != fromNotification && heard.text == key) {
            m_heard.removeAt(i);
            return false;
        }
    }
    if (m_heard.size() >= HeardKept)
        m_heard.removeFirst();
    m_heard.append({key, fromNotification, at});
    return true;
}

void ChatProgramReader::speak(QList<Message> messages)
{
    // One batch a conversation, in the order they first came: the backlog
    // rule counts per conversation.
    QStringList order;
    QHash<QString, QList<Message>> batches;
    for (Message &message : messages) {
        if (!batches.contains(message.conversation))
            order.append(message.conversation);
        batches[message.conversation].append(std::move(message));
    }
    for (const QString &conversation : std::as_const(order))
        m_pipeline.take(batches.take(conversation), SpokenPerPass);
}

std::optional<ChatPlace> ChatProgramReader::placeOf(const QString &sender) const
{
    const auto found = m_places.constFind(sender);
    if (found == m_places.cend())
        return std::nullopt;
    return *found;
}

QString ChatProgramReader::leftOutEntry(const QString &program, const QString &conversation)
{
    QString entry = program.simplified();
    if (!conversation.isEmpty())
        entry += LeftOutSeparator + conversation.simplified();
    return entry;
}

bool ChatProgramReader::leftOut(const QStringList &leftOutList, const QString &program,
                                const QString &conversation)
{
    return leftOutList.contains(leftOutEntry(program), Qt::CaseInsensitive) ||
           (!conversation.isEmpty() &&
            leftOutList.contains(leftOutEntry(program, conversation), Qt::CaseInsensitive));
}

} // namespace vocalia::monitor

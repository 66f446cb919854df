#include "monitor/notificationreader.h"

#include "base/logcategories.h"
#include "base/notificationqueue.h"
#include "base/options.h"
#include "base/runstate.h"
#include "base/transcript.h"
#include "monitor/conversation.h"
#include "monitor/messagepipeline.h"
#include "text/stripmarkup.h"

#include <optional>
#include <utility>

namespace vocalia::monitor {

namespace {

// How many notifications heard are remembered to tell repeats.
constexpr qsizetype HeardKept = 100;

// The character a reference such as "amp" or "#39" stands for; nothing for
// one that is not a reference.
std::optional<QString> referencedCharacter(QStringView name)
{
    static const std::pair<QStringView, QChar> named[] = {
        {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''},
    };
    for (const auto &[entity, character] : named) {
        if (name == entity)
            return QString(character);
    }
    if (name.size() < 2 || name.front() != u'#')
        return std::nullopt;
    bool ok = false;
    const uint code = name.at(1) == u'x' || name.at(1) == u'X' ? name.sliced(2).toUInt(&ok, 16)
                                                               : name.sliced(1).toUInt(&ok, 10);
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    const char32_t character = code;
    return QString::fromUcs4(&character, 1);
}

QString decodeReferences(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype amp = text.indexOf(u'&', i);
        if (amp < 0)
            break;
        out += QStringView(text).sliced(i, amp - i);
        // References are short; a long run without ';' is plain text.
        const qsizetype semicolon = text.indexOf(u';', amp);
        if (semicolon > amp && semicolon - amp <= 10) {
            if (const auto character =
                    referencedCharacter(QStringView(text).sliced(amp + 1, semicolon - amp - 1))) {
                out += *character;
                i = semicolon + 1;
                continue;
            }
        }
        out += u'&';
        i = amp + 1;
    }
    out += QStringView(text).sliced(i);
    return out;
}

// A browser puts a link to the page's site before a page's own text
// ("<a href=\"https://chat.example/\">chat.example</a>\n\nHello"): the
// site is not part of the message.
QString withoutSiteLink(const QString &body)
{
    const QString trimmed = body.trimmed();
    if (!trimmed.startsWith(QLatin1String("<a "), Qt::CaseInsensitive))
        return body;
    const qsizetype close = trimmed.indexOf(QLatin1String("</a>"), 0, Qt::CaseInsensitive);
    if (close < 0)
        return body;
    const QString rest = trimmed.sliced(close + 4);
    if (!rest.isEmpty() && rest.front() != u'\n' && rest.front() != u'\r')
        return body;
    return rest.trimmed();
}

} // namespace

QString notificationBodyText(const QString &body, const text::YieldHooks &hooks)
{
    return decodeReferences(text::stripMarkup(body, hooks));
}

std::optional<NotificationMessage> notificationMessage(const DesktopNotification &notification,
                                                       const text::YieldHooks &hooks)
{
    QString sender = cutText(notification.summary.simplified(), NotificationReader::SenderLength);
    if (sender.isEmpty())
        sender = cutText(notification.appName.simplified(), NotificationReader::SenderLength);
    QString message = notificationBodyText(withoutSiteLink(notification.body), hooks).trimmed();
    if (sender.isEmpty() || message.isEmpty())
        return std::nullopt;
    return NotificationMessage{sender, message, notification.appName.simplified()};
}

NotificationReader::NotificationReader(RunState &state, const Options &options, EventPump &pump,
                                       MessagePipeline &pipeline)
    : m_state(state), m_options(options), m_pump(pump), m_pipeline(pipeline)
{
    m_clock.start();
}

void NotificationReader::read(const QString &source, int senderPicture)
{
    const QList<NotificationMessage> heard = takeHeard(m_options.notifyApps);
    if (heard.isEmpty())
        return;
    const QDateTime found = QDateTime::currentDateTime();
    QList<Message> messages;
    messages.reserve(heard.size());
    for (const NotificationMessage &one : heard)
        messages.append({source, one.app, one.sender, one.message, MessageKind::Line, MessageForm::Markup,
                         found, senderPicture});
    // The program's name is where they were written: a backlog from many
    // senders is counted in it.
    if (m_pipeline.take(std::move(messages), SpokenPerPass).cut)
        noteFlood();
}

QList<NotificationMessage> NotificationReader::takeHeard(const QStringList &apps)
{
    if (!m_watch)
        return {};
    m_watch->startWatching();
    const QList<DesktopNotification> arrived = m_watch->takeNotifications();
    // Reading rests after a stop until something is spoken again, and what
    // arrives meanwhile is not kept for later.
    if (arrived.isEmpty() || m_state.stopRequested)
        return {};
    QList<NotificationMessage> heard;
    for (const DesktopNotification &notification : arrived) {
        if (!listedApp(apps, notification.appName) || !firstHearing(notification))
            continue;
        if (std::optional<NotificationMessage> one =
                notificationMessage(notification, yieldHooks(m_state, m_pump)))
            heard.append(std::move(*one));
    }
    qCDebug(logging::monitor, "notifications: %lld arrived, %lld to be read", qlonglong(arrived.size()),
            qlonglong(heard.size()));
    return heard;
}

void NotificationReader::noteFlood()
{
    if (m_floodNoted)
        return;
    m_floodNoted = true;
    Transcript::instance().note(
        QStringLiteral("Desktop notifications arrive faster than they can be spoken; some were skipped."));
}

void NotificationReader::stop()
{
    if (m_watch)
        m_watch->stopWatching();
    m_heard.clear();
}

bool NotificationReader::listedApp(const QStringList &apps, const QString &appName)
{
    const QString name = appName.trimmed();
    return !name.isEmpty() && apps.contains(name, Qt::CaseInsensitive);
}

bool NotificationReader::firstHearing(const DesktopNotification &notification)
{
    const QString text =
        notification.appName.toCaseFolded() + u'\x1f' + notification.summary + u'\x1f' + notification.body;
    const qint64 now = m_clock.elapsed();
    for (const Heard &heard : std::as_const(m_heard)) {
        // A program that replaces its notification with the same text, or
        // posts the same one again at once, has nothing new to say.
        if (heard.text == text && (notification.replaces != 0 || now - heard.atMs < RepeatMs))
            return false;
    }
    m_heard.removeIf([&text](const Heard &heard) { return heard.text == text; });
    if (m_heard.size() >= HeardKept)
        m_heard.removeFirst();
    m_heard.append({text, now});
    return true;
}

} // namespace vocalia::monitor

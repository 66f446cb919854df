#include "monitor/spokenmessages.h"

#include "base/options.h"
#include "buddies/buddyvoices.h"
#include "buddies/currentsource.h"
#include "speech/speakroutine.h"

namespace vocalia::monitor {

SpokenMessages::SpokenMessages(const Options &options, const CurrentSource &source, const BuddyVoices &voices,
                               SpeakRoutine &speaker)
    : m_options(options), m_source(source), m_voices(voices), m_speaker(speaker)
{
    m_elapsed.start();
}

QString SpokenMessages::announcement(const QString &sender)
{
    const ReadingRules &rules = m_options.readingRules;
    if (rules.announceSender == SenderAnnouncing::Never || sender.isEmpty())
        return QString();
    const bool named = rules.announceSender == SenderAnnouncing::Always || sender != m_lastSender ||
                       now() - m_lastEndMs >= QuietMs;
    m_lastSender = sender;
    if (!named)
        return QString();
    QString words = rules.senderTemplate;
    return words.replace(QStringLiteral("%1"), m_voices.spokenName(sender));
}

void SpokenMessages::speak(const QString &conversation, const QString &sender, const QString &text)
{
    const QString named = announcement(sender);
    const QString said = named.isEmpty() ? text : named + QStringLiteral(", ") + text;
    m_history.add({QDateTime::currentDateTime(), m_source.caption(), conversation, sender, said});
    m_speaker.speakOut(said, true);
    m_lastEndMs = now();
}

qsizetype SpokenMessages::spokenOfBacklog(qsizetype count, const QString &sender, const QString &room)
{
    const int backlog = m_options.readingRules.backlog;
    if (backlog <= 0 || count <= backlog)
        return count;
    const QString where =
        room.isEmpty() ? QStringLiteral("from ") + m_voices.spokenName(sender) : QStringLiteral("in ") + room;
    m_speaker.speakOut(QStringLiteral("%1 new messages %2").arg(QString::number(count), where), true);
    return std::min<qsizetype>(count, BacklogSpoken);
}

} // namespace vocalia::monitor

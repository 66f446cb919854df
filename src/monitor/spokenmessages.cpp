#include "monitor/spokenmessages.h"

#include "base/options.h"
#include "buddies/buddyvoices.h"
#include "buddies/currentsource.h"

namespace vocalia::monitor {

SpokenMessages::SpokenMessages(const Options &options, const CurrentSource &source, const BuddyVoices &voices)
    : m_options(options), m_source(source), m_voices(voices)
{
    m_elapsed.start();
}

QString SpokenMessages::announcement(const QString &sender)
{
    const ReadingRules &rules = m_options.readingRules;
    if (rules.announceSender == SenderAnnouncing::Never || sender.isEmpty())
        return QString();
    const bool quiet = m_unspoken == 0 && now() - m_lastEndMs >= QuietMs;
    const bool named = rules.announceSender == SenderAnnouncing::Always || sender != m_lastSender || quiet;
    m_lastSender = sender;
    if (!named)
        return QString();
    QString words = rules.senderTemplate;
    return words.replace(QStringLiteral("%1"), m_voices.spokenName(sender));
}

QString SpokenMessages::spokenName(const QString &sender) const
{
    return m_voices.spokenName(sender);
}

QString SpokenMessages::heard(const QString &source, const QString &conversation, const QString &sender,
                              const QString &text, const QDateTime &time)
{
    const QString named = announcement(sender);
    const QString said = named.isEmpty() ? text : named + QStringLiteral(", ") + text;
    ++m_unspoken;
    m_history.add({time.isValid() ? time : QDateTime::currentDateTime(),
                   source.isEmpty() ? m_source.caption() : source, conversation, sender, said});
    return said;
}

} // namespace vocalia::monitor

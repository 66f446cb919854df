#include "monitor/messagehistory.h"

#include <QStringList>

namespace vocalia::monitor {

void MessageHistory::add(HeardMessage message)
{
    if (m_messages.size() >= static_cast<size_t>(Kept))
        m_messages.pop_front();
    m_messages.push_back(std::move(message));
    m_place = size() - 1;
}

const HeardMessage *MessageHistory::previous()
{
    if (m_place <= 0)
        return nullptr;
    return &at(--m_place);
}

const HeardMessage *MessageHistory::next()
{
    if (m_place < 0 || m_place + 1 >= size())
        return nullptr;
    return &at(++m_place);
}

void MessageHistory::setPlace(qsizetype i)
{
    if (i >= 0 && i < size())
        m_place = i;
}

QList<qsizetype> MessageHistory::search(const QString &words) const
{
    const QStringList wanted = words.simplified().split(u' ', Qt::SkipEmptyParts);
    QList<qsizetype> found;
    for (qsizetype i = 0; i < size(); ++i) {
        const HeardMessage &m = at(i);
        const auto holds = [&m](const QString &word) {
            for (const QString *field : {&m.sender, &m.conversation, &m.source, &m.text}) {
                if (field->contains(word, Qt::CaseInsensitive))
                    return true;
            }
            return false;
        };
        if (std::all_of(wanted.cbegin(), wanted.cend(), holds))
            found.append(i);
    }
    return found;
}

} // namespace vocalia::monitor

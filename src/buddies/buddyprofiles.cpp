#include "buddies/buddyprofiles.h"

#include "base/settingskeys.h"
#include "buddies/picklistmodel.h"
#include "sources/sourcelist.h"

#include <algorithm>

namespace vocalia {

BuddyProfile *BuddyProfiles::of(const QString &source, const QString &sender)
{
    BuddyProfile *&profile = m_bySender[source][sender];
    // Growing at the end keeps the records already handed out in place.
    if (!profile)
        profile = &m_records.emplace_back();
    return profile;
}

const BuddyProfile *BuddyProfiles::find(const QString &source, const QString &sender) const
{
    const auto senders = m_bySender.constFind(source);
    return senders == m_bySender.cend() ? nullptr : senders->value(sender);
}

void BuddyProfiles::clearAll()
{
    std::fill(m_records.begin(), m_records.end(), BuddyProfile{});
    m_conversations.clear();
}

void BuddyProfiles::clearLastTexts()
{
    for (BuddyProfile &profile : m_records) {
        profile.lastText.clear();
        profile.seen = false;
    }
    m_conversations.clear();
}

QString sourceLetter(const QString &caption)
{
    const SourceDescriptor *source = sourceDescriptor(caption);
    return source ? source->letter.toString() : QString();
}

namespace {

// Takes the number before the next "/" off the front of rest. Without a "/"
// nothing is taken and the field stays, as when the part is not a number.
void takeNumber(QStringView &rest, int32_t &field)
{
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return;
    if (const auto number = settingToInt(rest.first(slash).toString()))
        field = *number;
    rest = rest.sliced(slash + 1);
}

} // namespace

void parseBuddyVoice(BuddyProfile &profile, const QString &value, const PickListModel &voiceList)
{
    QStringView rest(value);
    takeNumber(rest, profile.speed);
    takeNumber(rest, profile.pitch);
    const int voice = voiceList.indexOf(rest.toString());
    if (voice >= 0)
        profile.voiceNumber = QString::number(voice + 1);
    profile.lastText.clear();
}

QString buddyVoiceValue(int speed, int pitch, const QString &voiceName)
{
    return QString::number(speed) + QLatin1Char('/') + QString::number(pitch) + QLatin1Char('/') + voiceName;
}

} // namespace vocalia

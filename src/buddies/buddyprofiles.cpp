#include "buddies/buddyprofiles.h"

#include "base/settingskeys.h"
#include "buddies/currentsource.h"
#include "buddies/picklistmodel.h"

namespace vocalia {

BuddyProfile *BuddyProfiles::At(int row)
{
    return row >= 0 && row < Count ? &m_records[static_cast<size_t>(row)] : nullptr;
}

const BuddyProfile *BuddyProfiles::At(int row) const
{
    return row >= 0 && row < Count ? &m_records[static_cast<size_t>(row)] : nullptr;
}

void BuddyProfiles::ClearAll()
{
    m_records.fill(BuddyProfile{});
}

void BuddyProfiles::ClearLastTexts()
{
    for (BuddyProfile &profile : m_records) {
        profile.LastText.clear();
        profile.Seen = false;
        profile.Seen = false;
    }
}

QString SourceLetter(const QString &caption)
{
    if (caption == QStringView(sources::AolIm))
        return QStringLiteral("A");
    if (caption == QStringView(sources::AolChat))
        return QStringLiteral("C");
    if (caption == QStringView(sources::Msn))
        return QStringLiteral("M");
    if (caption == QStringView(sources::ClipBoard))
        return QStringLiteral("B");
    return QString();
}

namespace {

// Takes the number before the next "/" off the front of rest. Without a "/"
// nothing is taken and the field stays, as when the part is not a number.
void takeNumber(QStringView &rest, int32_t &field)
{
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return;
    if (const auto number = SettingToInt(rest.first(slash).toString()))
        field = *number;
    rest = rest.sliced(slash + 1);
}

} // namespace

void ParseBuddyVoice(BuddyProfile &profile, const QString &value, const PickListModel &lstVoice)
{
    QStringView rest(value);
    takeNumber(rest, profile.Speed);
    takeNumber(rest, profile.Pitch);
    const int voice = lstVoice.indexOf(rest.toString());
    if (voice >= 0)
        profile.VoiceNumber = QString::number(voice + 1);
    profile.LastText.clear();
}

QString BuddyVoiceValue(int speed, int pitch, const QString &voiceName)
{
    return QString::number(speed) + QLatin1Char('/') + QString::number(pitch) + QLatin1Char('/') + voiceName;
}

} // namespace vocalia

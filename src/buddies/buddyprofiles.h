#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace vocalia {

class PickListModel;

// One buddy's voice and what the reader has already seen from them.
struct BuddyProfile
{
    QString LastText; // the conversation text already read; never stored
    int32_t Pitch = 0;
    int32_t Speed = 0;
    bool Muted = false;  // never stored
    QString VoiceNumber; // 1-based voice number in decimal; "" for no voice
    // LastText holds what was seen, possibly nothing: an empty conversation
    // seen is not the same as one never seen. Never stored.
    bool Seen = false;
};

// The records of the buddy list's rows: record n belongs to row n of
// lstBuddies. Rows from 256 on have no record.
class BuddyProfiles
{
public:
    static constexpr int Count = 256;

    // The record of a row, or nullptr when the row has none.
    BuddyProfile *At(int row);
    const BuddyProfile *At(int row) const;

    void ClearAll();
    void ClearLastTexts();

private:
    std::array<BuddyProfile, Count> m_records;
};

// The letter a source's profiles are stored under: "A", "C", "M" or "B";
// empty for a caption that is no source.
QString SourceLetter(const QString &caption);

// Loads a stored "speed/pitch/voice name" into a record. A part that is not
// a number leaves its field as it was; the voice name, which may itself hold
// "/", is looked up in lstVoice and leaves the voice as it was when no voice
// has that name. The record's LastText is emptied and it counts as unseen.
void ParseBuddyVoice(BuddyProfile &profile, const QString &value, const PickListModel &lstVoice);

// The stored form: speed + "/" + pitch + "/" + voice name.
QString BuddyVoiceValue(int speed, int pitch, const QString &voiceName);

} // namespace vocalia

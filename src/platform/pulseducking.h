#pragma once

#include "base/soundducking.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace vocalia {

// Lowers the other programs' playback streams on the PulseAudio server
// (their sink-input volumes), leaving this program's own alone. The streams
// lowered are noted in a file until they are back, so that a run that ended
// without putting them back (killed) has them put back by the next one: the
// note is read when the object is made.
class PulseDucking : public SoundDucking
{
public:
    // server: empty for the default one; noteFile: where the lowered
    // streams are noted.
    PulseDucking(QByteArray server, QString noteFile);
    ~PulseDucking() override;
    PulseDucking(const PulseDucking &) = delete;
    PulseDucking &operator=(const PulseDucking &) = delete;

    // "lowered-streams" in the user's data folder of this program.
    static QString defaultNoteFile();

    void lower(int percent) override;
    void restore() override;

    // One stream lowered: which, whose, and the volume of each channel.
    struct Lowered
    {
        std::uint32_t index = 0;
        QByteArray owner; // the program's process id and the stream's name
        std::vector<std::uint32_t> volume;
    };

private:
    void writeNote() const;
    void readNote();

    QByteArray m_server;
    QString m_noteFile;
    QList<Lowered> m_lowered;
};

} // namespace vocalia

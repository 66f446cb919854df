#pragma once

#include "base/soundducking.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace vocalia {

// Lowers the other programs' playback streams on the PulseAudio server
// (their sink-input volumes), leaving this program's own alone. The streams
// lowered are noted in a file until they are back, so that a run that ended
// without putting them back (killed) has them put back by the next one: the
// note is read when the object is made.
//
// The work is done by a thread of its own over one connection kept open
// (made again when the server went away), so lowering and putting back
// never hold up the caller: lower() and restore() return at once and are
// carried out in the order asked. Destroyed, it puts back what it lowered
// and waits for that to be done.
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

    // Returns once everything asked so far is done.
    void waitUntilDone();

    // One stream lowered: which, whose, and the volume of each channel.
    struct Lowered
    {
        std::uint32_t index = 0;
        QByteArray owner; // the program's process id and the stream's name
        std::vector<std::uint32_t> volume;
    };

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace vocalia

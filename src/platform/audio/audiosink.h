#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace vocalia {

// Where synthesised samples go: 16-bit signed mono at the engine's rate.
// Used only from the speech worker thread.
class AudioSink
{
public:
    virtual ~AudioSink() = default;

    // Prepares the sink for audio at this sample rate; false when the device
    // cannot be used. Called before the first write of every utterance.
    virtual bool open(int sampleRate) = 0;
    virtual bool write(const int16_t *samples, size_t count) = 0;
    // Blocks until everything written has been played.
    virtual bool drain() = 0;
    // Drops what has been written but not yet played.
    virtual void flush() = 0;
    virtual QString errorString() const = 0;
};

} // namespace vocalia

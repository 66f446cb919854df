#pragma once

namespace vocalia {

// The other programs' sound, lowered while Vocalia speaks.
class SoundDucking
{
public:
    virtual ~SoundDucking() = default;

    // Lowers every other playback stream to percent of the volume it has;
    // streams lowered already are left as they are.
    virtual void lower(int percent) = 0;
    // Puts the streams lowered back to the volume each had; those gone or
    // not lowered by Vocalia are left alone.
    virtual void restore() = 0;
};

} // namespace vocalia

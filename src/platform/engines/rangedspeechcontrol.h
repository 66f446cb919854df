#pragma once

#include "base/speechcontrol.h"

#include <algorithm>

namespace vocalia {

// Speed and pitch as every engine of the program takes them: the built-in
// engine's ranges (80 to 450 words per minute, pitch 0 to 100), which the
// buddies' stored values are in; a fresh control starts at half the span.
// The voice is chosen by its number in the engine's list (1 based; 0 none).
class RangedSpeechControl : public SpeechControl
{
public:
    static constexpr int MinimumSpeed = 80;
    static constexpr int MaximumSpeed = 450;
    static constexpr int MinimumPitch = 0;
    static constexpr int MaximumPitch = 100;

    explicit RangedSpeechControl(QObject *parent = nullptr) : SpeechControl(parent) {}

    int speechSpeed() const override { return m_speed; }
    bool setSpeechSpeed(int wordsPerMinute) override
    {
        m_speed = std::clamp(wordsPerMinute, MinimumSpeed, MaximumSpeed);
        return true;
    }
    int speechPitch() const override { return m_pitch; }
    bool setSpeechPitch(int pitch) override
    {
        m_pitch = std::clamp(pitch, MinimumPitch, MaximumPitch);
        return true;
    }
    int speedMinimum() const override { return MinimumSpeed; }
    int speedMaximum() const override { return MaximumSpeed; }
    int pitchMinimum() const override { return MinimumPitch; }
    int pitchMaximum() const override { return MaximumPitch; }

    int currentVoice() const override { return m_voice; }
    bool setCurrentVoice(int voiceNumber) override
    {
        if (voiceNumber < 1 || voiceNumber > voiceCount())
            return false;
        m_voice = voiceNumber;
        return true;
    }

protected:
    int m_speed = halfSpan(MinimumSpeed, MaximumSpeed);
    int m_pitch = halfSpan(MinimumPitch, MaximumPitch);
    int m_voice = 0;
};

} // namespace vocalia

#pragma once

#include "base/speechcontrol.h"

#include <QStringList>

#include <algorithm>

namespace vocalia::test {

// A speech engine that records what it is asked to do. Speech "plays" until
// finish() is called, or for a given number of state reads.
class RecordingSpeech : public SpeechControl
{
public:
    RecordingSpeech()
    {
        voices = {QStringLiteral("English (America)"), QStringLiteral("English (Great Britain)"),
                  QStringLiteral("German")};
    }

    bool SpeakText(const QString &text) override
    {
        calls << QStringLiteral("SpeakText");
        if (failSpeak)
            return false;
        spoken << text;
        spokenVoices << current;
        speaking = true;
        readsLeft = readsUntilDone;
        return true;
    }
    int SpeakingState() const override
    {
        ++stateReads;
        if (failWhilePlaying && speaking)
            return Failed;
        if (speaking && readsLeft > 0 && --readsLeft == 0)
            speaking = false;
        return speaking ? Speaking : Idle;
    }
    bool StopSpeaking() override
    {
        calls << QStringLiteral("StopSpeaking");
        speaking = false;
        return true;
    }
    void finish() { speaking = false; }

    int VoiceCount() const override { return failVoices ? 0 : static_cast<int>(voices.size()); }
    QString VoiceNameAt(int n) const override
    {
        return n >= 1 && n <= voices.size() ? voices[n - 1] : QString();
    }
    int CurrentVoice() const override { return current; }
    bool SetCurrentVoice(int n) override
    {
        calls << QStringLiteral("SetCurrentVoice %1").arg(n);
        if (n < 1 || n > voices.size())
            return false;
        current = n;
        return true;
    }
    int FindBestVoice(const QString &) const override { return bestVoice; }
    bool SelectVoice(int n) override { return !failVoices && SetCurrentVoice(n); }
    int SpeechSpeed() const override { return speed; }
    bool SetSpeechSpeed(int v) override
    {
        calls << QStringLiteral("SetSpeechSpeed %1").arg(v);
        speed = std::clamp(v, speedMin, speedMax);
        return true;
    }
    int SpeechPitch() const override { return pitch; }
    bool SetSpeechPitch(int v) override
    {
        calls << QStringLiteral("SetSpeechPitch %1").arg(v);
        pitch = std::clamp(v, pitchMin, pitchMax);
        return true;
    }
    int SpeedMinimum() const override { return speedMin; }
    int SpeedMaximum() const override { return speedMax; }
    int PitchMinimum() const override { return pitchMin; }
    int PitchMaximum() const override { return pitchMax; }

    QStringList voices;
    QStringList spoken;
    QList<int> spokenVoices;
    QStringList calls;
    int current = 1;
    int bestVoice = 1;
    int speed = 200, pitch = 50;
    int speedMin = 80, speedMax = 450, pitchMin = 0, pitchMax = 100;
    bool failSpeak = false;
    bool failWhilePlaying = false;
    bool failVoices = false;
    // 0: plays until finish() or StopSpeaking().
    int readsUntilDone = 0;
    mutable int stateReads = 0;

private:
    mutable bool speaking = false;
    mutable int readsLeft = 0;
};

} // namespace vocalia::test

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

    bool speakText(const QString &text) override
    {
        calls << QStringLiteral("speakText");
        if (failSpeak)
            return false;
        spoken << text;
        spokenVoices << current;
        spokenAs << voiceSettings();
        speaking = true;
        readsLeft = readsUntilDone;
        return true;
    }
    int speakingState() const override
    {
        ++stateReads;
        if (failWhilePlaying && speaking)
            return Failed;
        if (speaking && readsLeft > 0 && --readsLeft == 0)
            speaking = false;
        return speaking ? Speaking : Idle;
    }
    bool stopSpeaking() override
    {
        calls << QStringLiteral("stopSpeaking");
        speaking = false;
        return true;
    }
    void finish() { speaking = false; }
    // What the engine is set to, as a buddy's voice is stored: "speed/pitch/voice name".
    QString voiceSettings() const
    {
        return QStringLiteral("%1/%2/%3").arg(speed).arg(pitch).arg(voiceNameAt(current));
    }

    int voiceCount() const override { return failVoices ? 0 : static_cast<int>(voices.size()); }
    QString voiceNameAt(int n) const override
    {
        return n >= 1 && n <= voices.size() ? voices[n - 1] : QString();
    }
    QString voiceLanguageAt(int n) const override
    {
        return n >= 1 && n <= languages.size() ? languages[n - 1] : QString();
    }
    int currentVoice() const override { return current; }
    bool setCurrentVoice(int n) override
    {
        calls << QStringLiteral("setCurrentVoice %1").arg(n);
        if (n < 1 || n > voices.size())
            return false;
        current = n;
        return true;
    }
    // With languages given, a language tag finds the first plain voice
    // ("German", not "German + Female 2") of that language, regions aside.
    int findBestVoice(const QString &ranking) const override
    {
        const QString wanted = ranking.section(u'-', 0, 0).toLower();
        for (int n = 1; n <= std::min(languages.size(), voices.size()); ++n) {
            if (!voices[n - 1].contains(QLatin1String(" + ")) &&
                languages[n - 1].section(u'-', 0, 0) == wanted)
                return n;
        }
        return bestVoice;
    }
    bool selectVoice(int n) override { return !failVoices && setCurrentVoice(n); }
    int speechSpeed() const override { return speed; }
    bool setSpeechSpeed(int v) override
    {
        calls << QStringLiteral("setSpeechSpeed %1").arg(v);
        speed = std::clamp(v, speedMin, speedMax);
        return true;
    }
    int speechPitch() const override { return pitch; }
    bool setSpeechPitch(int v) override
    {
        calls << QStringLiteral("setSpeechPitch %1").arg(v);
        pitch = std::clamp(v, pitchMin, pitchMax);
        return true;
    }
    int speedMinimum() const override { return speedMin; }
    int speedMaximum() const override { return speedMax; }
    int pitchMinimum() const override { return pitchMin; }
    int pitchMaximum() const override { return pitchMax; }

    QStringList voices;
    // The voices' language tags, in the order of voices; none by default.
    QStringList languages;
    QStringList spoken;
    QList<int> spokenVoices;
    // voiceSettings() at each text spoken.
    QStringList spokenAs;
    QStringList calls;
    int current = 1;
    int bestVoice = 1;
    int speed = 200, pitch = 50;
    int speedMin = 80, speedMax = 450, pitchMin = 0, pitchMax = 100;
    bool failSpeak = false;
    bool failWhilePlaying = false;
    bool failVoices = false;
    // 0: plays until finish() or stopSpeaking().
    int readsUntilDone = 0;
    mutable int stateReads = 0;

private:
    mutable bool speaking = false;
    mutable int readsLeft = 0;
};

} // namespace vocalia::test

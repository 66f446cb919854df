#pragma once

#include <QObject>
#include <QString>

namespace vocalia {

// The speech engine as the program sees it. Voices are numbered from 1 in the
// engine's order. Every operation may fail (no engine, no audio device); the
// ones that act answer false then, and the program decides whether to report.
class SpeechControl : public QObject
{
    Q_OBJECT
public:
    enum State { Idle = 0, Speaking = 1, Failed = 2 };

    using QObject::QObject;
    ~SpeechControl() override = default;

    // Starts speaking and returns while speech goes on. The text is plain
    // text: markup characters are spoken, never interpreted.
    virtual bool SpeakText(const QString &text) = 0;
    // Idle when nothing is being spoken, Speaking while audio plays, Failed
    // once the audio device gave up on what was being spoken.
    virtual int SpeakingState() const = 0;
    // Silences what is being spoken and drops what is queued.
    virtual bool StopSpeaking() = 0;

    virtual int VoiceCount() const = 0;
    virtual QString VoiceNameAt(int voiceNumber) const = 0;
    virtual int CurrentVoice() const = 0;
    virtual bool SetCurrentVoice(int voiceNumber) = 0;
    // "0" asks for the voice that suits the user's locale best.
    virtual int FindBestVoice(const QString &ranking) const = 0;
    virtual bool SelectVoice(int voiceNumber) = 0;

    virtual int SpeechSpeed() const = 0;
    virtual bool SetSpeechSpeed(int wordsPerMinute) = 0;
    virtual int SpeechPitch() const = 0;
    virtual bool SetSpeechPitch(int pitch) = 0;
    virtual int SpeedMinimum() const = 0;
    virtual int SpeedMaximum() const = 0;
    virtual int PitchMinimum() const = 0;
    virtual int PitchMaximum() const = 0;

Q_SIGNALS:
    // Emitted on the GUI thread whenever SpeakingState may have changed, so
    // that a waiting caller can block on events instead of polling.
    void stateChanged();
};

// Half the span between two bounds, rounded to the nearest integer with
// halves going to the even neighbour: what a freshly picked voice starts at.
int HalfSpan(int minimum, int maximum);

} // namespace vocalia

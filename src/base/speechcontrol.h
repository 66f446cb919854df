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
    virtual bool speakText(const QString &text) = 0;
    // Idle when nothing is being spoken, Speaking while audio plays, Failed
    // once the audio device gave up on what was being spoken.
    virtual int speakingState() const = 0;
    // Silences what is being spoken and drops what is queued.
    virtual bool stopSpeaking() = 0;

    virtual int voiceCount() const = 0;
    virtual QString voiceNameAt(int voiceNumber) const = 0;
    // The language a voice speaks, as a tag ("en-us", "de"); empty when the
    // engine does not say.
    virtual QString voiceLanguageAt(int voiceNumber) const
    {
        Q_UNUSED(voiceNumber);
        return {};
    }
    virtual int currentVoice() const = 0;
    virtual bool setCurrentVoice(int voiceNumber) = 0;
    // "0" asks for the voice that suits the user's locale best.
    virtual int findBestVoice(const QString &ranking) const = 0;
    virtual bool selectVoice(int voiceNumber) = 0;

    virtual int speechSpeed() const = 0;
    virtual bool setSpeechSpeed(int wordsPerMinute) = 0;
    virtual int speechPitch() const = 0;
    virtual bool setSpeechPitch(int pitch) = 0;
    virtual int speedMinimum() const = 0;
    virtual int speedMaximum() const = 0;
    virtual int pitchMinimum() const = 0;
    virtual int pitchMaximum() const = 0;

Q_SIGNALS:
    // Emitted on the GUI thread whenever speakingState() may have changed, so
    // that a waiting caller can block on events instead of polling.
    void stateChanged();
};

// Half the span between two bounds, rounded to the nearest integer with
// halves going to the even neighbour: what a freshly picked voice starts at.
int halfSpan(int minimum, int maximum);

} // namespace vocalia

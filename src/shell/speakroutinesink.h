#pragma once

#include "speech/utterance.h"

namespace vocalia {

class BuddyVoices;
class SpeakRoutine;
class SpeechControl;

// Speaks each utterance at once through the speak routine, waiting for it
// to end while events run: its voice, speed and pitch go on the engine and
// the row of its sender becomes the buddy list's current one first.
class SpeakRoutineSink : public UtteranceSink
{
public:
    SpeakRoutineSink(SpeechControl &speech, BuddyVoices &voices, SpeakRoutine &speaker)
        : m_speech(speech), m_voices(voices), m_speaker(speaker)
    {
    }

    void enqueue(Utterance utterance) override;

private:
    SpeechControl &m_speech;
    BuddyVoices &m_voices;
    SpeakRoutine &m_speaker;
};

} // namespace vocalia

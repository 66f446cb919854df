#include "shell/speakroutinesink.h"

#include "base/speechcontrol.h"
#include "buddies/buddyvoices.h"
#include "speech/speakroutine.h"

namespace vocalia {

void SpeakRoutineSink::enqueue(Utterance utterance)
{
    if (!utterance.sender.isEmpty())
        m_voices.showSpeaker(utterance.sender);
    if (utterance.voice > 0) {
        m_speech.setCurrentVoice(utterance.voice);
        if (utterance.speed >= 0)
            m_speech.setSpeechSpeed(utterance.speed);
        if (utterance.pitch >= 0)
            m_speech.setSpeechPitch(utterance.pitch);
    }
    m_speaker.speakOut(utterance.text, true);
}

} // namespace vocalia

#pragma once

#include "platform/engines/rangedspeechcontrol.h"

#include <memory>

namespace vocalia {

class AudioSink;
class EspeakEngine;

// A speech control on top of the process's one espeak-ng. Any number of them
// may exist at once; each keeps its own voice, speed and pitch, which travel
// with every utterance, and its own audio sink. The engine speaks one
// utterance at a time, so the fronts' utterances take turns.
//
// Failures: speakText() answers false only when espeak-ng itself is unusable.
// It only queues, so an audio device that cannot be opened or gives up while
// playing shows afterwards: speakingState() turns Failed (and stateChanged()
// is emitted) as soon as the worker reaches the utterance, which with no audio
// server is a few milliseconds later. Failed stays until the next speakText()
// or stopSpeaking(). The speech queue treats speakText() == false or
// speakingState() == Failed after a speak as an unusable audio device.
class EspeakSpeech : public RangedSpeechControl
{
    Q_OBJECT
public:
    // sink receives every utterance of this control; it is used on the
    // worker thread only, and shared so that a caller may read it afterwards.
    explicit EspeakSpeech(std::shared_ptr<AudioSink> sink, QObject *parent = nullptr);
    ~EspeakSpeech() override;

    bool speakText(const QString &text) override;
    int speakingState() const override;
    bool stopSpeaking() override;

    int voiceCount() const override;
    QString voiceNameAt(int voiceNumber) const override;
    QString voiceLanguageAt(int voiceNumber) const override;
    // "0" (or an empty text) picks the voice of the user's locale, English
    // (America) when espeak-ng has none; a voice name picks that voice; a
    // language tag such as "de" or "pt-BR" picks the best voice for it.
    // 0 when nothing fits.
    int findBestVoice(const QString &ranking) const override;
    bool selectVoice(int voiceNumber) override;

private:
    void finish(quint64 epoch, bool ok);

    EspeakEngine *m_engine;
    std::shared_ptr<AudioSink> m_sink;
    quint64 m_id = 0;
    // Bumped by a stop, so that utterances cut short are not counted again.
    quint64 m_epoch = 0;
    int m_pending = 0;
    bool m_failed = false;
};

} // namespace vocalia

#include "platform/engines/espeakengine.h"

#include "platform/audio/audiosink.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>
#include <thread>

namespace vocalia {

namespace {

// Small chunks let the first audio reach the sink within milliseconds and
// let a stop take effect between two chunks.
constexpr int ChunkMilliseconds = 10;

EspeakEngine *s_synthesising = nullptr;

QList<QPair<int, QString>> languagesOf(const espeak_VOICE *voice)
{
    // Pairs of a priority byte and a NUL-terminated tag, ended by a zero byte.
    QList<QPair<int, QString>> languages;
    for (const char *p = voice->languages; p && *p; p += std::strlen(p + 1) + 2)
        languages.append({static_cast<unsigned char>(p[0]), QString::fromUtf8(p + 1)});
    return languages;
}

QList<EspeakVoiceTable::EngineVoice> listVoices(espeak_VOICE *voiceSpec)
{
    QList<EspeakVoiceTable::EngineVoice> voices;
    const espeak_VOICE **list = espeak_ListVoices(voiceSpec);
    for (int i = 0; list && list[i]; ++i)
        voices.append(
            {QString::fromUtf8(list[i]->name), QByteArray(list[i]->identifier), languagesOf(list[i])});
    return voices;
}

} // namespace

struct EspeakSynthCallback
{
    static int call(short *samples, int count, espeak_EVENT *)
    {
        return s_synthesising->deliver(samples, count) ? 0 : 1;
    }
};

EspeakEngine &EspeakEngine::instance()
{
    // Deliberately never deleted; see the header.
    static EspeakEngine *const engine = new EspeakEngine;
    return *engine;
}

EspeakEngine::EspeakEngine()
{
    std::thread([this] { run(); }).detach();
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_ready; });
}

bool EspeakEngine::isUsable() const
{
    return m_sampleRate > 0;
}

int EspeakEngine::sampleRate() const
{
    return m_sampleRate;
}

const EspeakVoiceTable &EspeakEngine::voices() const
{
    return m_voices;
}

quint64 EspeakEngine::attach(FinishedHandler handler)
{
    std::lock_guard lock(m_mutex);
    const quint64 front = m_nextFront++;
    m_fronts.emplace(front, std::move(handler));
    return front;
}

void EspeakEngine::detach(quint64 front)
{
    std::unique_lock lock(m_mutex);
    m_fronts.erase(front);
    dropQueued(front);
    if (m_speakingFront == front)
        m_cancel = true;
    m_idle.wait(lock, [this, front] { return m_speakingFront != front; });
}

void EspeakEngine::enqueue(Utterance utterance)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(utterance));
    }
    m_wake.notify_one();
}

void EspeakEngine::cancel(quint64 front)
{
    std::lock_guard lock(m_mutex);
    dropQueued(front);
    if (m_speakingFront == front)
        m_cancel = true;
}

void EspeakEngine::dropQueued(quint64 front)
{
    std::erase_if(m_queue, [front](const Utterance &u) { return u.front == front; });
}

void EspeakEngine::run()
{
    const int rate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, ChunkMilliseconds, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate > 0) {
        espeak_SetSynthCallback(&EspeakSynthCallback::call);
        espeak_VOICE variantSpec{};
        variantSpec.languages = "variant";
        m_voices = EspeakVoiceTable::build(listVoices(nullptr), listVoices(&variantSpec));
    }
    {
        std::lock_guard lock(m_mutex);
        m_sampleRate = rate > 0 ? rate : 0;
        m_ready = true;
    }
    m_idle.notify_all();

    if (rate <= 0)
        return;
    for (;;) {
        Utterance utterance;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_queue.empty(); });
            utterance = std::move(m_queue.front());
            m_queue.pop_front();
            m_speakingFront = utterance.front;
            m_cancel = false;
        }
        const bool ok = speak(utterance);
        // The sink may belong to a front that is waiting in detach().
        utterance.sink.reset();
        {
            std::lock_guard lock(m_mutex);
            if (!m_cancel) {
                if (const auto handler = m_fronts.find(utterance.front); handler != m_fronts.end())
                    handler->second(utterance.epoch, ok);
            }
            m_speakingFront = 0;
        }
        m_idle.notify_all();
    }
}

bool EspeakEngine::speak(const Utterance &utterance)
{
    if (!m_sampleRate)
        return false;
    if (utterance.voice != m_engineVoice) {
        if (espeak_SetVoiceByName(utterance.voice.constData()) != EE_OK)
            return false;
        m_engineVoice = utterance.voice;
    }
    // Every utterance carries its own front's settings.
    espeak_SetParameter(espeakRATE, utterance.speed, 0);
    espeak_SetParameter(espeakPITCH, utterance.pitch, 0);
    // espeak-ng only pauses at "<" and ">"; chat text means them ("<3"), so
    // they are read out by name like "&" already is.
    espeak_SetPunctuationList(L"<>");
    espeak_SetParameter(espeakPUNCTUATION, espeakPUNCT_SOME, 0);
    if (!utterance.sink->open(m_sampleRate))
        return false;

    m_sink = utterance.sink.get();
    m_sinkFailed = false;
    s_synthesising = this;
    // Plain text: no espeakSSML, so "<" and "&" are read out, not parsed.
    espeak_Synth(utterance.text.constData(), static_cast<size_t>(utterance.text.size()) + 1, 0, POS_CHARACTER,
                 0, espeakCHARS_UTF8, nullptr, nullptr);
    s_synthesising = nullptr;
    m_sink = nullptr;

    if (m_cancel || m_sinkFailed) {
        utterance.sink->flush();
        return !m_sinkFailed;
    }
    return utterance.sink->drain();
}

bool EspeakEngine::deliver(const short *samples, int count)
{
    // espeak_Cancel cannot interrupt a synchronous synthesis; refusing the
    // next chunk can.
    if (m_cancel.load(std::memory_order_relaxed))
        return false;
    if (samples && count > 0 && !m_sink->write(samples, static_cast<size_t>(count))) {
        m_sinkFailed = true;
        return false;
    }
    return true;
}

} // namespace vocalia

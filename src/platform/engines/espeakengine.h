#pragma once

#include "platform/engines/espeakvoicetable.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace vocalia {

class AudioSink;
struct EspeakSynthCallback;

// The process's one espeak-ng. The library keeps global state and is not
// thread-safe, so one worker thread makes every call into it; any number of
// fronts (speech controls) queue utterances here and each is told on its own
// terms when one of its utterances is over. The worker touches nothing but
// the engine and the sinks the utterances carry.
class EspeakEngine
{
public:
    struct Utterance
    {
        quint64 front = 0;
        quint64 epoch = 0;
        // UTF-8 without NUL characters; QByteArray keeps the terminator.
        QByteArray text;
        QByteArray voice;
        int speed = 0;
        int pitch = 0;
        std::shared_ptr<AudioSink> sink;
    };
    // Called on the worker thread, with the engine locked, when an utterance
    // ended by itself; ok is false when its sink failed. It must only post to
    // the front's own thread.
    using FinishedHandler = std::function<void(quint64 epoch, bool ok)>;

    // Starts the engine on first use. It is never shut down: espeak-ng 1.51
    // can hang in espeak_Terminate when its internal thread misses the stop
    // signal, and a process has no use for a second start anyway.
    static EspeakEngine &instance();
    EspeakEngine(const EspeakEngine &) = delete;
    EspeakEngine &operator=(const EspeakEngine &) = delete;

    // False when espeak-ng could not start (no voice data).
    bool isUsable() const;
    int sampleRate() const;
    const EspeakVoiceTable &voices() const;

    quint64 attach(FinishedHandler handler);
    // Drops the front's utterances and returns once the worker no longer uses
    // the front's sink.
    void detach(quint64 front);
    void enqueue(Utterance utterance);
    // Drops the front's queued utterances and cuts short the one being spoken.
    // Does not wait for the worker.
    void cancel(quint64 front);

private:
    friend struct EspeakSynthCallback;

    EspeakEngine();
    ~EspeakEngine() = default;
    void run();
    bool speak(const Utterance &utterance);
    bool deliver(const short *samples, int count);
    void dropQueued(quint64 front);

    int m_sampleRate = 0;
    EspeakVoiceTable m_voices;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    bool m_ready = false;
    std::deque<Utterance> m_queue;
    std::map<quint64, FinishedHandler> m_fronts;
    quint64 m_nextFront = 1;
    quint64 m_speakingFront = 0;
    std::atomic<bool> m_cancel{false};

    // Worker thread only.
    QByteArray m_engineVoice;
    AudioSink *m_sink = nullptr;
    bool m_sinkFailed = false;
};

} // namespace vocalia

#include "platform/engines/espeakspeech.h"

#include "platform/audio/audiosink.h"
#include "platform/engines/espeakengine.h"
#include "platform/engines/speechenginetext.h"

namespace vocalia {

EspeakSpeech::EspeakSpeech(std::shared_ptr<AudioSink> sink, QObject *parent)
    : RangedSpeechControl(parent), m_engine(&EspeakEngine::instance()), m_sink(std::move(sink))
{
    m_voice = m_engine->voices().bestForLanguage(QStringLiteral("en-us"));
    if (m_voice == 0 && voiceCount() > 0)
        m_voice = 1;
    m_id = m_engine->attach([this](quint64 epoch, bool ok) {
        QMetaObject::invokeMethod(
            this, [this, epoch, ok] { finish(epoch, ok); }, Qt::QueuedConnection);
    });
}

EspeakSpeech::~EspeakSpeech()
{
    m_engine->detach(m_id);
}

bool EspeakSpeech::speakText(const QString &text)
{
    if (!m_engine->isUsable() || !m_sink || m_voice == 0)
        return false;
    if (text.isEmpty())
        return true;
    EspeakEngine::Utterance utterance;
    utterance.front = m_id;
    utterance.epoch = m_epoch;
    utterance.text = speechEngineText(text);
    utterance.voice = m_engine->voices().at(m_voice - 1).engineName;
    utterance.speed = m_speed;
    utterance.pitch = m_pitch;
    utterance.sink = m_sink;
    ++m_pending;
    m_failed = false;
    m_engine->enqueue(std::move(utterance));
    Q_EMIT stateChanged();
    return true;
}

int EspeakSpeech::speakingState() const
{
    if (m_failed)
        return Failed;
    return m_pending > 0 ? Speaking : Idle;
}

bool EspeakSpeech::stopSpeaking()
{
    m_engine->cancel(m_id);
    ++m_epoch;
    const bool changed = m_pending > 0 || m_failed;
    m_pending = 0;
    m_failed = false;
    if (changed)
        Q_EMIT stateChanged();
    return true;
}

int EspeakSpeech::voiceCount() const
{
    return m_engine->voices().count();
}

QString EspeakSpeech::voiceNameAt(int voiceNumber) const
{
    if (voiceNumber < 1 || voiceNumber > voiceCount())
        return {};
    return m_engine->voices().at(voiceNumber - 1).name;
}

QString EspeakSpeech::voiceLanguageAt(int voiceNumber) const
{
    if (voiceNumber < 1 || voiceNumber > voiceCount())
        return {};
    // espeak-ng lists a voice's own language first, its fallbacks after.
    const auto &languages = m_engine->voices().at(voiceNumber - 1).languages;
    return languages.isEmpty() ? QString() : languages.first().second;
}

int EspeakSpeech::findBestVoice(const QString &ranking) const
{
    const EspeakVoiceTable &voices = m_engine->voices();
    const QString wanted = ranking.trimmed();
    if (wanted.isEmpty() || wanted == u"0")
        return voices.bestFor(QLocale::system());
    if (const int byName = voices.numberOf(wanted))
        return byName;
    return voices.bestForLanguage(wanted);
}

bool EspeakSpeech::selectVoice(int voiceNumber)
{
    return setCurrentVoice(voiceNumber);
}

void EspeakSpeech::finish(quint64 epoch, bool ok)
{
    if (epoch != m_epoch || m_pending == 0)
        return;
    --m_pending;
    if (!ok)
        m_failed = true;
    Q_EMIT stateChanged();
}

} // namespace vocalia

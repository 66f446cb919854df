#include "platform/espeakspeech.h"

#include "platform/audiosink.h"
#include "platform/espeakengine.h"

#include <algorithm>

namespace vocalia {

namespace {

constexpr int MinimumSpeed = 80;
constexpr int MaximumSpeed = 450;
constexpr int MinimumPitch = 0;
constexpr int MaximumPitch = 100;

bool isSkipped(char16_t c)
{
    // C0 and C1 controls other than tab and line breaks, and DEL.
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || (c >= 0x7f && c < 0xa0);
}

// espeak-ng reads NUL-terminated UTF-8: NUL characters would cut the text
// short and unpaired surrogates would give invalid UTF-8, so both become
// blanks, as do other control characters.
QByteArray engineText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            clean += text.at(i);
            clean += text.at(++i);
        } else if (QChar::isSurrogate(c) || isSkipped(c)) {
            clean += u' ';
        } else {
            clean += text.at(i);
        }
    }
    return clean.toUtf8();
}

} // namespace

EspeakSpeech::EspeakSpeech(std::shared_ptr<AudioSink> sink, QObject *parent)
    : SpeechControl(parent), m_engine(&EspeakEngine::instance()), m_sink(std::move(sink)),
      m_speed(halfSpan(MinimumSpeed, MaximumSpeed)), m_pitch(halfSpan(MinimumPitch, MaximumPitch))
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
    utterance.text = engineText(text);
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

int EspeakSpeech::currentVoice() const
{
    return m_voice;
}

bool EspeakSpeech::setCurrentVoice(int voiceNumber)
{
    if (voiceNumber < 1 || voiceNumber > voiceCount())
        return false;
    m_voice = voiceNumber;
    return true;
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

int EspeakSpeech::speechSpeed() const
{
    return m_speed;
}

bool EspeakSpeech::setSpeechSpeed(int wordsPerMinute)
{
    m_speed = std::clamp(wordsPerMinute, MinimumSpeed, MaximumSpeed);
    return true;
}

int EspeakSpeech::speechPitch() const
{
    return m_pitch;
}

bool EspeakSpeech::setSpeechPitch(int pitch)
{
    m_pitch = std::clamp(pitch, MinimumPitch, MaximumPitch);
    return true;
}

int EspeakSpeech::speedMinimum() const
{
    return MinimumSpeed;
}

int EspeakSpeech::speedMaximum() const
{
    return MaximumSpeed;
}

int EspeakSpeech::pitchMinimum() const
{
    return MinimumPitch;
}

int EspeakSpeech::pitchMaximum() const
{
    return MaximumPitch;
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

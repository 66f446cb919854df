#include "platform/engines/speechdispatcherspeech.h"

#include "platform/engines/speechenginetext.h"

#include <QHash>
#include <QLocale>
#include <QPointer>

#include <libspeechd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace vocalia {

namespace {

// The end of a text is reported on a thread of libspeechd with nothing but
// the message's number, which is unique on the service. Each number handed
// out is kept here with its control until it ends or is cancelled.
struct MessageOwners
{
    std::mutex mutex;
    QHash<int, SpeechDispatcherSpeech *> owners;
    // Ends reported before spd_say() returned the number to its control.
    QSet<int> endedEarly;
};

MessageOwners &messageOwners()
{
    static MessageOwners owners;
    return owners;
}

void onMessageEnded(size_t messageId, size_t, SPDNotificationType)
{
    MessageOwners &all = messageOwners();
    const std::lock_guard lock(all.mutex);
    const int id = static_cast<int>(messageId);
    SpeechDispatcherSpeech *owner = all.owners.take(id);
    if (!owner) {
        // A guard against ends of numbers no control will ever ask for.
        if (all.endedEarly.size() > 1000)
            all.endedEarly.clear();
        all.endedEarly.insert(id);
        return;
    }
    // Only posted: the control is alive while the lock is held, and a posted
    // call to a control deleted meanwhile is dropped with it.
    QMetaObject::invokeMethod(owner, "ended", Qt::QueuedConnection, Q_ARG(int, id));
}

// A value of the range on the service's -100..100: what a fresh control
// starts at (half the span) is 0, either end is -100 or 100.
int serviceScale(int value, int minimum, int maximum)
{
    const int start = halfSpan(minimum, maximum);
    const int clamped = std::clamp(value, minimum, maximum);
    const int span = clamped < start ? start - minimum : maximum - start;
    return span == 0 ? 0 : (clamped - start) * 100 / span;
}

QString takeError(char *error, const QString &fallback)
{
    const QString text = error ? QString::fromLocal8Bit(error).trimmed() : QString();
    std::free(error);
    return text.isEmpty() ? fallback : text;
}

QList<SpeechDispatcherSpeech::Voice> listVoices(SPDConnection *connection)
{
    QList<SpeechDispatcherSpeech::Voice> voices;
    char **modules = spd_list_modules(connection);
    for (char **module = modules; module && *module; ++module) {
        if (spd_set_output_module(connection, *module) != 0)
            continue;
        SPDVoice **list = spd_list_synthesis_voices(connection);
        for (SPDVoice **voice = list; voice && *voice; ++voice) {
            const QByteArray variant((*voice)->variant ? (*voice)->variant : "");
            // espeak-ng offers every voice in dozens of variants; the plain
            // voices are the list.
            if (!(*voice)->name || (!variant.isEmpty() && variant != "none"))
                continue;
            voices.append({QByteArray(*module), QByteArray((*voice)->name),
                           QString::fromUtf8((*voice)->language ? (*voice)->language : "")});
        }
        free_spd_voices(list);
    }
    free_spd_modules(modules);
    return voices;
}

} // namespace

struct SpeechDispatcherSpeech::Session
{
    SPDConnection *connection = nullptr;
};

std::unique_ptr<SpeechDispatcherSpeech> SpeechDispatcherSpeech::connect(QString *error, QObject *parent)
{
    char *why = nullptr;
    SPDConnection *connection =
        spd_open2("vocalia", "speech", nullptr, SPD_MODE_THREADED, nullptr, /*autospawn=*/1, &why);
    if (!connection) {
        if (error)
            *error = takeError(why, QStringLiteral("no answer from speech-dispatcher"));
        else
            std::free(why);
        return nullptr;
    }
    std::free(why);
    QList<Voice> voices = listVoices(connection);
    if (voices.isEmpty()) {
        spd_close(connection);
        if (error)
            *error = QStringLiteral("speech-dispatcher has no voices");
        return nullptr;
    }
    connection->callback_end = onMessageEnded;
    connection->callback_cancel = onMessageEnded;
    spd_set_notification_on(connection, SPD_END);
    spd_set_notification_on(connection, SPD_CANCEL);
    auto session = std::make_unique<Session>();
    session->connection = connection;
    return std::unique_ptr<SpeechDispatcherSpeech>(
        new SpeechDispatcherSpeech(std::move(session), std::move(voices), parent));
}

SpeechDispatcherSpeech::SpeechDispatcherSpeech(std::unique_ptr<Session> session, QList<Voice> voices,
                                               QObject *parent)
    : RangedSpeechControl(parent), m_session(std::move(session)), m_voices(std::move(voices))
{
    m_voice = findBestVoice(QStringLiteral("0"));
    if (m_voice == 0)
        m_voice = 1;
}

SpeechDispatcherSpeech::~SpeechDispatcherSpeech()
{
    {
        MessageOwners &all = messageOwners();
        const std::lock_guard lock(all.mutex);
        for (const int id : std::as_const(m_pending))
            all.owners.remove(id);
    }
    spd_cancel(m_session->connection);
    // Ends the connection's thread; no report of it comes after this.
    spd_close(m_session->connection);
}

bool SpeechDispatcherSpeech::speakText(const QString &text)
{
    if (m_voice == 0)
        return false;
    if (text.isEmpty())
        return true;
    const Voice &voice = m_voices.at(m_voice - 1);
    const int rate = serviceRate(m_speed);
    const int pitch = servicePitch(m_pitch);
    if (!m_sentAny || voice.module != m_sentModule) {
        if (spd_set_output_module(m_session->connection, voice.module.constData()) != 0)
            return false;
        m_sentModule = voice.module;
        m_sentVoice.clear();
    }
    if (voice.name != m_sentVoice) {
        if (spd_set_synthesis_voice(m_session->connection, voice.name.constData()) != 0)
            return false;
        m_sentVoice = voice.name;
    }
    if (!m_sentAny || rate != m_sentRate) {
        if (spd_set_voice_rate(m_session->connection, rate) != 0)
            return false;
        m_sentRate = rate;
    }
    if (!m_sentAny || pitch != m_sentPitch) {
        if (spd_set_voice_pitch(m_session->connection, pitch) != 0)
            return false;
        m_sentPitch = pitch;
    }
    m_sentAny = true;

    const int id = spd_say(m_session->connection, SPD_TEXT, speechEngineText(text).constData());
    if (id <= 0)
        return false;
    {
        MessageOwners &all = messageOwners();
        const std::lock_guard lock(all.mutex);
        if (all.endedEarly.remove(id)) {
            QMetaObject::invokeMethod(this, "ended", Qt::QueuedConnection, Q_ARG(int, id));
        } else {
            all.owners.insert(id, this);
        }
        m_pending.insert(id);
    }
    Q_EMIT stateChanged();
    return true;
}

int SpeechDispatcherSpeech::speakingState() const
{
    return m_pending.isEmpty() ? Idle : Speaking;
}

bool SpeechDispatcherSpeech::stopSpeaking()
{
    {
        MessageOwners &all = messageOwners();
        const std::lock_guard lock(all.mutex);
        for (const int id : std::as_const(m_pending))
            all.owners.remove(id);
    }
    const bool changed = !m_pending.isEmpty();
    m_pending.clear();
    const bool ok = spd_cancel(m_session->connection) == 0;
    if (changed)
        Q_EMIT stateChanged();
    return ok;
}

void SpeechDispatcherSpeech::ended(int messageId)
{
    if (m_pending.remove(messageId))
        Q_EMIT stateChanged();
}

int SpeechDispatcherSpeech::voiceCount() const
{
    return static_cast<int>(m_voices.size());
}

QString SpeechDispatcherSpeech::voiceNameAt(int voiceNumber) const
{
    if (voiceNumber < 1 || voiceNumber > voiceCount())
        return {};
    const Voice &voice = m_voices.at(voiceNumber - 1);
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(voice.name), QString::fromUtf8(voice.module));
}

QString SpeechDispatcherSpeech::voiceLanguageAt(int voiceNumber) const
{
    if (voiceNumber < 1 || voiceNumber > voiceCount())
        return {};
    return m_voices.at(voiceNumber - 1).language.toLower();
}

int SpeechDispatcherSpeech::findBestVoice(const QString &ranking) const
{
    const QString wanted = ranking.trimmed();
    if (wanted.isEmpty() || wanted == u"0") {
        // The user's language, else American English, else the first voice.
        for (const QString &choice : {QLocale::system().name(), QStringLiteral("en-US")}) {
            if (const int found = voiceFor(choice))
                return found;
        }
        return voiceCount() > 0 ? 1 : 0;
    }
    return voiceFor(wanted);
}

int SpeechDispatcherSpeech::voiceFor(QString wanted) const
{
    for (int i = 1; i <= voiceCount(); ++i) {
        if (voiceNameAt(i) == wanted || QString::fromUtf8(m_voices.at(i - 1).name) == wanted)
            return i;
    }
    // "en_US", "en-us" and "en" all find an English voice, the exact region first.
    wanted.replace(u'_', u'-');
    const QString language = wanted.section(u'-', 0, 0);
    int sameLanguage = 0;
    for (int i = 1; i <= voiceCount(); ++i) {
        const QString tag = m_voices.at(i - 1).language;
        if (tag.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
        if (sameLanguage == 0 && tag.section(u'-', 0, 0).compare(language, Qt::CaseInsensitive) == 0)
            sameLanguage = i;
    }
    return sameLanguage;
}

bool SpeechDispatcherSpeech::selectVoice(int voiceNumber)
{
    return setCurrentVoice(voiceNumber);
}

int SpeechDispatcherSpeech::serviceRate(int wordsPerMinute)
{
    return serviceScale(wordsPerMinute, MinimumSpeed, MaximumSpeed);
}

int SpeechDispatcherSpeech::servicePitch(int pitch)
{
    return serviceScale(pitch, MinimumPitch, MaximumPitch);
}

} // namespace vocalia

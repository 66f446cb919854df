#include "speech/speechqueue.h"

#include "base/logcategories.h"
#include "base/runstate.h"
#include "base/speechcontrol.h"
#include "base/transcript.h"
#include "base/userprompts.h"
#include "speech/speakoutview.h"

namespace vocalia {

namespace {
// Light enough to cost nothing, quick enough that a silent engine's end
// is not heard as a pause.
constexpr std::chrono::milliseconds EnginePollInterval{100};
} // namespace

SpeechQueue::SpeechQueue(RunState &state, SpeechControl &speech, UserPrompts &prompts, SpeakOutView &view,
                         QObject *parent)
    : QObject(parent), m_state(state), m_speech(speech), m_prompts(prompts), m_view(view)
{
    m_speakingBound.setSingleShot(true);
    m_speakingBound.setInterval(DefaultSpeakingBound);
    connect(&m_speakingBound, &QTimer::timeout, this, [this] { finishCurrent(false); });
    m_enginePoll.setInterval(EnginePollInterval);
    connect(&m_enginePoll, &QTimer::timeout, this, &SpeechQueue::checkEngine);
    connect(&speech, &SpeechControl::stateChanged, this, &SpeechQueue::checkEngine);
}

QString SpeechQueue::cleanWhitespace(QString text, const RunState &state)
{
    text.replace(QChar(10), QLatin1Char(' '))
        .replace(QChar(11), QLatin1Char(' '))
        .replace(QChar(13), QLatin1Char(' '));
    const QString doubleSpace = QStringLiteral("  ");
    while (text.contains(doubleSpace) && !state.stopRequested)
        text.replace(doubleSpace, QStringLiteral(" "));
    return text;
}

void SpeechQueue::enqueue(Utterance utterance)
{
    add(Entry{std::move(utterance), {}, false});
}

void SpeechQueue::enqueue(Utterance utterance, WhenDone whenDone)
{
    if (utterance.text.isEmpty() && whenDone) {
        add(Entry{std::move(utterance), {}, false});
        QTimer::singleShot(0, this, [whenDone = std::move(whenDone)] { whenDone(false); });
        return;
    }
    add(Entry{std::move(utterance), std::move(whenDone), true});
}

void SpeechQueue::add(Entry entry)
{
    // Save confirmations are never what Repeat should say again.
    if (!entry.utterance.text.toUpper().contains(QLatin1String("VOICE ASSIGNED TO")))
        m_state.lastSpokenText = entry.utterance.text;
    if (entry.utterance.text.isEmpty())
        return;
    // The engine may be done already without having said so.
    checkEngine();
    m_waiting.append(std::move(entry));
    startNext();
}

void SpeechQueue::repeat()
{
    enqueue(plainUtterance(m_state.lastSpokenText), [](bool) {});
}

void SpeechQueue::startNext()
{
    // An utterance that ends while the next is being started (a refusing
    // engine) must not start a third in between.
    if (m_starting)
        return;
    m_starting = true;
    bool ended = false;
    while (!m_current && !m_paused && !m_waiting.isEmpty()) {
        Entry entry = m_waiting.takeFirst();
        if (!start(entry)) {
            end(entry, false, false);
            ended = true;
        }
    }
    m_starting = false;
    if (ended && isIdle())
        Q_EMIT emptied();
}

bool SpeechQueue::start(Entry &entry)
{
    if (m_view.textWindowWanted() && !m_state.textWindowOpen)
        m_view.openTextWindow();
    const QString cleaned = cleanWhitespace(entry.utterance.text, m_state);
    m_view.setBusyPointer(true);
    m_state.stopRequested = false;
    if (m_state.textWindowOpen)
        m_view.showSpokenText(cleaned);
    applyVoice(entry.utterance);
    Transcript::instance().spoken(cleaned);
    qCDebug(logging::speech, "utterance of %lld characters starts in voice %d (%lld waiting)",
            qlonglong(cleaned.size()), entry.utterance.voice, qlonglong(m_waiting.size()));
    if (!m_speech.speakText(cleaned)) {
        qCDebug(logging::speech, "the engine refused the utterance");
        reportFailure();
        // The failure has put the pointer back already.
        entry.awaited = false;
        Q_EMIT speechFailed();
        return false;
    }
    if (!entry.awaited)
        m_view.setBusyPointer(false);
    m_current = std::move(entry);
    m_speakingBound.start();
    m_enginePoll.start();
    Q_EMIT utteranceStarted(m_current->utterance);
    return true;
}

// Only what differs is set, so that an engine left as the user set it is
// not touched at all.
void SpeechQueue::applyVoice(const Utterance &utterance)
{
    if (utterance.voice > 0 && utterance.voice != m_speech.currentVoice())
        m_speech.setCurrentVoice(utterance.voice);
    if (utterance.speed >= 0 && utterance.speed != m_speech.speechSpeed())
        m_speech.setSpeechSpeed(utterance.speed);
    if (utterance.pitch >= 0 && utterance.pitch != m_speech.speechPitch())
        m_speech.setSpeechPitch(utterance.pitch);
}

void SpeechQueue::checkEngine()
{
    if (!m_current || m_reportingFailure)
        return;
    const int speaking = m_speech.speakingState();
    if (speaking == SpeechControl::Failed) {
        // The device gave up on this text while it was being played. The
        // report's message box lets events run: nothing but a Stop ends the
        // utterance from inside it (not the poll, the bound or a state
        // change), so that whoever waits on it hears of it after the report.
        if (!m_state.mainClosing) {
            m_speakingBound.stop();
            m_enginePoll.stop();
            m_reportingFailure = true;
            reportFailure();
            m_reportingFailure = false;
            if (!m_current)
                return;
            m_current->awaited = false;
            Q_EMIT speechFailed();
        }
        finishCurrent(false, false);
    } else if (speaking == SpeechControl::Idle) {
        finishCurrent(false);
    }
}

void SpeechQueue::finishCurrent(bool stopped, bool said)
{
    if (!m_current)
        return;
    Entry entry = std::move(*m_current);
    m_current.reset();
    m_speakingBound.stop();
    m_enginePoll.stop();
    end(entry, stopped, said);
    startNext();
    if (isIdle())
        Q_EMIT emptied();
}

void SpeechQueue::end(Entry &entry, bool stopped, bool said)
{
    // A close leaves the pointer to the closing window.
    if (entry.awaited && !m_state.mainClosing)
        m_view.setBusyPointer(false);
    qCDebug(logging::speech, "utterance of %lld characters ended (%s)",
            qlonglong(entry.utterance.text.size()),
            stopped ? "stopped"
            : said  ? "said"
                    : "not said");
    Q_EMIT utteranceEnded(entry.utterance);
    if (!stopped && said)
        Q_EMIT utteranceSpoken(entry.utterance);
    if (entry.whenDone)
        entry.whenDone(stopped);
}

void SpeechQueue::stop()
{
    // Everything is taken off first: the engine's state change on the stop
    // must find nothing to finish.
    QList<Entry> dropped = std::exchange(m_waiting, {});
    std::optional<Entry> current = std::exchange(m_current, std::nullopt);
    m_speakingBound.stop();
    m_enginePoll.stop();
    m_speech.stopSpeaking();
    qCDebug(logging::speech, "speech stopped: %d speaking, %lld waiting dropped", current ? 1 : 0,
            qlonglong(dropped.size()));
    // Told in order; a continuation that queues again starts afresh.
    const bool wasSpeaking = current.has_value();
    if (current)
        end(*current, true);
    for (Entry &entry : dropped)
        end(entry, true);
    if ((wasSpeaking || !dropped.isEmpty()) && isIdle())
        Q_EMIT emptied();
}

void SpeechQueue::skip()
{
    if (!m_current)
        return;
    m_speech.stopSpeaking();
    finishCurrent(false);
}

void SpeechQueue::pause()
{
    if (m_paused)
        return;
    m_paused = true;
    if (!m_current)
        return;
    m_speakingBound.stop();
    m_enginePoll.stop();
    m_waiting.prepend(std::move(*m_current));
    m_current.reset();
    m_speech.stopSpeaking();
}

void SpeechQueue::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    startNext();
}

void SpeechQueue::reportFailure()
{
    m_view.setBusyPointer(false);
    if (m_state.audioErrorShown)
        return;
    m_state.audioErrorShown = true;
    m_prompts.showMessage(QStringLiteral("Unable to access audio device (in use)."),
                          UserPrompts::Icon::Critical);
    m_prompts.showMessage(
        QStringLiteral("Be sure you have disabled your IM sounds in your program of choice."),
        UserPrompts::Icon::Critical);
}

} // namespace vocalia

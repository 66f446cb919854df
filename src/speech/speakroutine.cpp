/*
 * Speaks a text and, on request, holds the caller in a loop that handles events until the speech
 * ends, fails, is stopped or takes too long. RunState carries what that loop watches: the stop
 * request, the seconds count and the closing flag. A failure surfaces in speakOut() or later
 * through the engine's signal; both ways lead to reportFailure().
 */
#include "speech/speakroutine.h"

#include "base/eventpump.h"
#include "base/runstate.h"
#include "base/speechcontrol.h"
#include "base/transcript.h"
#include "base/userprompts.h"
#include "speech/speakoutview.h"

#include <QScopeGuard>

#include <limits>

namespace vocalia {

SpeakRoutine::SpeakRoutine(RunState &state, SpeechControl &speech, EventPump &pump, UserPrompts &prompts,
                           SpeakOutView &view, QObject *parent)
    : QObject(parent), m_state(state), m_speech(speech), m_pump(pump), m_prompts(prompts), m_view(view)
{
    // Only the interval is set here. Until startTimer1() is called the count stands still and the
    // wait in speakOut() has no time limit.
    m_timer1.setInterval(1000);
    connect(&m_timer1, &QTimer::timeout, this, &SpeakRoutine::timer1Tick);
    connect(&speech, &SpeechControl::stateChanged, this, &SpeakRoutine::onSpeechStateChanged);
}

void SpeakRoutine::onSpeechStateChanged()
{
    // A waiting speakOut() reports its own failure.
    if (m_waiting || m_state.audioErrorShown || m_state.mainClosing)
        return;
    if (m_speech.speakingState() == SpeechControl::Failed)
        reportFailure();
}

void SpeakRoutine::startTimer1()
{
    m_timer1.start();
}

void SpeakRoutine::stopTimer1()
{
    m_timer1.stop();
}

void SpeakRoutine::timer1Tick()
{
    if (m_state.secondsCounter < std::numeric_limits<int32_t>::max())
        ++m_state.secondsCounter;
    // The count runs from 0 to 1000; the tick that makes it 1001 sets it back to 0.
    if (m_state.secondsCounter > 1000)
        m_state.secondsCounter = 0;
}

QString SpeakRoutine::cleanWhitespace(QString text, const RunState &state)
{
    text.replace(QChar(10), QLatin1Char(' '))
        .replace(QChar(11), QLatin1Char(' '))
        .replace(QChar(13), QLatin1Char(' '));
    const QString doubleSpace = QStringLiteral("  ");
    // One pass turns each pair into one space, so longer runs need several: five spaces become
    // three, then two, then one.
    while (text.contains(doubleSpace) && !state.stopRequested)
        text.replace(doubleSpace, QStringLiteral(" "));
    return text;
}

void SpeakRoutine::menuRepeat()
{
    speakOut(m_state.lastSpokenText, true);
}

void SpeakRoutine::speakOut(const QString &text, bool waitUntilDone)
{
    // Save confirmations are never what Repeat should say again.
    if (!text.toUpper().contains(QLatin1String("VOICE ASSIGNED TO")))
        m_state.lastSpokenText = text;
    // An empty text has already been remembered by now, so Repeat then says nothing.
    if (text.isEmpty())
        return;

    if (m_view.textWindowWanted() && !m_state.textWindowOpen)
        m_view.openTextWindow();

    // Must come before stopRequested is cleared below, as a pending stop cuts the squeezing short.
    const QString cleaned = cleanWhitespace(text, m_state);
    m_view.setBusyPointer(true);
    m_state.stopRequested = false;
    // A count left at 5 or more would end the wait at its first check.
    m_state.secondsCounter = 0;
    if (m_state.textWindowOpen)
        m_view.showSpokenText(cleaned);

    Transcript::instance().spoken(cleaned);
    if (!m_speech.speakText(cleaned)) {
        reportFailure();
        return;
    }

    if (waitUntilDone) {
        m_waiting = true;
        const auto waitEnds = qScopeGuard([this] { m_waiting = false; });
        for (;;) {
            const int speaking = m_speech.speakingState();
            if (speaking == SpeechControl::Failed || speaking == SpeechControl::Idle)
                break;
            // This ends only the waiting; the speech is not cancelled here.
            if (m_state.secondsCounter >= 5 || m_state.stopRequested)
                break;
            // Timer ticks are delivered while events run, so without this the count would never
            // reach 5.
            m_pump.waitForEvents();
            if (m_state.mainClosing)
                return;
        }
        if (m_state.mainClosing)
            return;
        // The device gave up on this text while it was being played.
        if (m_speech.speakingState() == SpeechControl::Failed) {
            reportFailure();
            return;
        }
    }
    m_view.setBusyPointer(false);
}

void SpeakRoutine::reportFailure()
{
    m_view.setBusyPointer(false);
    if (m_state.audioErrorShown)
        return;
    // Set before the messages, so that a failure arriving while they are up does not show them
    // again.
    m_state.audioErrorShown = true;
    m_prompts.showMessage(QStringLiteral("Unable to access audio device (in use)."),
                          UserPrompts::Icon::Critical);
    m_prompts.showMessage(
        QStringLiteral("Be sure you have disabled your IM sounds in your program of choice."),
        UserPrompts::Icon::Critical);
}

} // namespace vocalia

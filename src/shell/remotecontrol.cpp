#include "shell/remotecontrol.h"

#include "base/notificationqueue.h"
#include "base/transcript.h"
#include "monitor/messagepipeline.h"
#include "shell/program.h"
#include "speech/speechqueue.h"

#include <QDateTime>

#include <utility>

namespace vocalia {

RemoteControl::RemoteControl(Program &program, QObject *parent)
    : RemoteCommands(parent), m_program(program), m_speaking(program.speechQueue().isSpeaking()),
      m_paused(program.speechQueue().isPaused())
{
    m_handOnTimer.setSingleShot(true);
    m_handOnTimer.setInterval(0);
    connect(&m_handOnTimer, &QTimer::timeout, this, &RemoteControl::handOn);
    SpeechQueue &queue = program.speechQueue();
    connect(&queue, &SpeechQueue::utteranceStarted, this, &RemoteControl::checkState);
    connect(&queue, &SpeechQueue::utteranceEnded, this, &RemoteControl::checkState);
    connect(&queue, &SpeechQueue::emptied, this, &RemoteControl::checkState);
    connect(&queue, &SpeechQueue::utteranceSpoken, this, [this](const Utterance &utterance) {
        Q_EMIT messageSpoken(utterance.source, utterance.sender, utterance.text);
    });
}

bool RemoteControl::repair(QString &text)
{
    const qsizetype before = text.size();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            text[kept++] = c;
            text[kept++] = text.at(++i);
            continue;
        }
        if (c.isSurrogate() || c == QChar::ReplacementCharacter)
            continue;
        text[kept++] = c;
    }
    text.truncate(kept);
    return kept != before;
}

RemoteCommands::SpeakOutcome RemoteControl::speak(const QString &text)
{
    SpeakOutcome outcome = SpeakOutcome::Queued;
    QString said = cutText(text, TextLimit);
    if (said.size() < text.size()) {
        outcome = SpeakOutcome::Cut;
        Transcript::instance().note(
            QStringLiteral("A text of %1 characters was handed in to be said; only its first %2 are said.")
                .arg(text.size())
                .arg(said.size()));
    }
    if (repair(said)) {
        if (outcome == SpeakOutcome::Queued)
            outcome = SpeakOutcome::Repaired;
        Transcript::instance().note(QStringLiteral(
            "A text handed in to be said held characters that are no text; they were left out."));
    }
    said = said.trimmed();
    if (said.isEmpty())
        return SpeakOutcome::Empty;
    monitor::Message message;
    message.source = QString::fromUtf16(SourceName);
    message.conversation = QString::fromUtf16(ConversationName);
    message.text = std::move(said);
    message.form = monitor::MessageForm::Plain;
    message.time = QDateTime::currentDateTime();
    message.programVoice = true;
    m_waiting.append(std::move(message));
    m_handOnTimer.start();
    return outcome;
}

void RemoteControl::handOn()
{
    // Speaking may let events run, and with them further calls: those wait
    // for the next batch, started once this one is handed on.
    if (m_handingOn)
        return;
    m_handingOn = true;
    m_program.pipeline().take(std::exchange(m_waiting, {}));
    m_handingOn = false;
    if (!m_waiting.isEmpty())
        m_handOnTimer.start();
    checkState();
}

void RemoteControl::stop()
{
    m_waiting.clear();
    m_handOnTimer.stop();
    m_program.stopSpeaking();
    checkState();
}

void RemoteControl::skip()
{
    m_program.skipMessage();
    checkState();
}

void RemoteControl::pause()
{
    m_program.speechQueue().pause();
    checkState();
}

void RemoteControl::resume()
{
    m_program.speechQueue().resume();
    checkState();
}

void RemoteControl::repeatLast()
{
    m_program.repeatLastText();
    checkState();
}

bool RemoteControl::speaking() const
{
    return m_program.speechQueue().isSpeaking();
}

bool RemoteControl::paused() const
{
    return m_program.speechQueue().isPaused();
}

void RemoteControl::checkState()
{
    if (const bool now = speaking(); now != m_speaking) {
        m_speaking = now;
        Q_EMIT speakingChanged(now);
    }
    if (const bool now = paused(); now != m_paused) {
        m_paused = now;
        Q_EMIT pausedChanged(now);
    }
}

} // namespace vocalia

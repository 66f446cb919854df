#include "monitor/messagepipeline.h"

#include "base/options.h"
#include "base/runstate.h"
#include "base/transcript.h"
#include "buddies/buddyvoices.h"
#include "monitor/conversation.h"
#include "monitor/languagevoices.h"
#include "monitor/spokenmessages.h"
#include "speech/utterance.h"
#include "text/chatrules.h"
#include "text/speakabletext.h"

#include <algorithm>

namespace vocalia::monitor {

MessagePipeline::MessagePipeline(RunState &state, const Options &options, EventPump &pump,
                                 BuddyVoices &voices, text::ChatDictionaries dictionaries,
                                 SpokenMessages &messages, UtteranceSink &sink)
    : m_state(state), m_options(options), m_pump(pump), m_voices(voices), m_dictionaries(dictionaries),
      m_messages(messages), m_sink(sink)
{
}

text::YieldHooks MessagePipeline::hooks() const
{
    return yieldHooks(m_state, m_pump);
}

QString MessagePipeline::plainText(const Message &message) const
{
    return message.form == MessageForm::Plain ? message.text : plainPiece(message.text, hooks());
}

QString MessagePipeline::spokenText(const Message &message, const QString &plain, bool english) const
{
    const ReadingRules &rules = m_options.readingRules;
    const bool acronyms = m_options.acronymsEnabled != 0;
    if (message.form == MessageForm::Plain)
        return text::shapeForSpeech(
            rules, text::speakableText(plain, m_dictionaries, acronyms, m_state.stopRequested, english));
    return spokenPiece(plain, rules, m_dictionaries, acronyms, hooks(), english);
}

bool MessagePipeline::willSpeak(const Message &message) const
{
    if (message.programVoice)
        return true;
    const QString &holder = message.voiceHolder();
    return m_voices.senderVoice(holder) || (message.picture >= 0 && !m_voices.listed(holder));
}

QList<MessagePipeline::Heard> MessagePipeline::heardOf(const QList<Message> &messages,
                                                       const QList<bool> &speaks) const
{
    QList<Heard> heard;
    heard.reserve(messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (!speaks.at(i))
            continue;
        const Message &message = messages.at(i);
        QString plain = plainText(message);
        // Nothing to say (an empty line, markup alone) is nothing new.
        if (plain.isEmpty())
            continue;
        if (!text::letsThrough(m_options.readingRules, message.voiceHolder(), plain))
            continue;
        heard.append({&message, std::move(plain)});
    }
    return heard;
}

qsizetype MessagePipeline::spokenOfBacklog(const QList<Heard> &heard)
{
    const qsizetype count = heard.size();
    const int backlog = m_options.readingRules.backlog;
    if (backlog <= 0 || count <= backlog)
        return count;
    const Message &first = *heard.first().message;
    const QString &holder = first.voiceHolder();
    const bool oneVoice = std::all_of(heard.cbegin(), heard.cend(), [&holder](const Heard &h) {
        return h.message->voiceHolder() == holder;
    });
    Utterance said;
    said.source = first.source;
    if (oneVoice && !first.roomVoice)
        said.text = QStringLiteral("%1 new messages from %2")
                        .arg(QString::number(count), m_messages.spokenName(holder));
    else
        said.text = QStringLiteral("%1 new messages in %2").arg(QString::number(count), first.conversation);
    if (oneVoice) {
        // Said in the voice of the messages that follow.
        const SenderVoice voice = m_voices.senderVoice(holder).value_or(SenderVoice{});
        said.voice = voice.voice;
        said.speed = voice.speed;
        said.pitch = voice.pitch;
        said.sender = first.sender;
    }
    // Waited for as the messages are: the busy pointer shows while it is said.
    m_sink.enqueue(std::move(said), [](bool) {});
    return std::min<qsizetype>(count, BacklogSpoken);
}

bool MessagePipeline::speak(const Heard &heard)
{
    const Message &message = *heard.message;
    const QString &holder = message.voiceHolder();
    std::optional<SenderVoice> voice =
        message.programVoice ? std::optional<SenderVoice>(SenderVoice{}) : m_voices.senderVoice(holder);
    if (!voice && message.picture >= 0 && !m_voices.listed(holder)) {
        m_voices.addSender(holder, message.picture);
        voice = m_voices.senderVoice(holder);
    }
    if (!voice)
        return false;
    LanguageVoices::Choice choice;
    choice.voice = voice->voice;
    if (m_languages && m_options.readingRules.speakInLanguage)
        choice = m_languages->choose(heard.plain, voice->voice);
    const QString said = m_messages.heard(message.source, message.conversation, message.sender,
                                          spokenText(message, heard.plain, choice.english), message.time);
    if (choice.switched)
        Transcript::instance().voice(choice.voiceName, said);
    // The quiet minute before a sender is named again counts from the end
    // of what was said, not from its queueing.
    m_sink.enqueue({said, choice.voice, voice->speed, voice->pitch, message.source, message.sender},
                   [&messages = m_messages](bool) { messages.spoken(); });
    return true;
}

MessagePipeline::Outcome MessagePipeline::take(QList<Message> messages, qsizetype limit)
{
    Outcome outcome;
    QList<bool> speaks;
    speaks.reserve(messages.size());
    for (const Message &message : std::as_const(messages))
        speaks.append(willSpeak(message));
    // Messages of muted or unlisted senders alone leave a pending stop as
    // it is: the reader's walk still ends.
    if (!speaks.contains(true))
        return outcome;
    m_state.stopRequested = false;
    // The backlog counts only what is spoken: what the rules let through,
    // from senders who are not muted.
    QList<Heard> heard = heardOf(messages, speaks);
    if (heard.isEmpty())
        return outcome;
    const qsizetype spoken = spokenOfBacklog(heard);
    // The batch is queued whole and nothing runs in between; a Stop while
    // it is spoken empties the queue, and the rest of it with it.
    for (qsizetype i = heard.size() - spoken; i < heard.size(); ++i) {
        if (outcome.spoken == limit) {
            outcome.cut = true;
            break;
        }
        if (speak(heard.at(i)))
            ++outcome.spoken;
    }
    return outcome;
}

} // namespace vocalia::monitor

#pragma once

#include <QDateTime>
#include <QString>

namespace vocalia::monitor {

// What a line of a conversation is.
enum class MessageKind {
    Line,    // something a sender wrote
    Action,  // "bob waves": the sender's name is part of the text
    Notice,  // a sender's notice (an IRC NOTICE)
    Arrival, // someone came or left
};

// How a message's text is given: as a client shows it, with markup the
// speakable-text chain cuts out, or as plain text (copied text) that is
// spoken as it is.
enum class MessageForm { Markup, Plain };

// One message as a reader found it, before any rule has looked at it.
struct Message
{
    // Who: the source's caption (such as "Pidgin"), the conversation's or
    // window's name, and the sender; a text of no sender (the clipboard's)
    // is said in the voice of the source's own row, named by the caption.
    QString source;
    QString conversation;
    QString sender;
    // What.
    QString text;
    MessageKind kind = MessageKind::Line;
    MessageForm form = MessageForm::Markup;
    // When the reader found it.
    QDateTime time;
    // The picture a sender not listed yet gets as a row; below 0 a sender
    // not listed is not spoken (the reader lists its senders itself).
    int picture = -1;
    // The sender stands for the whole conversation (a chat room read in one
    // voice): a backlog of it is counted "in" the conversation.
    bool roomVoice = false;
    // Said in the program's own voice (the engine as the user set it),
    // whoever is listed: a text another program of the session handed in.
    bool programVoice = false;

    // Whose row and voice the message is said in.
    const QString &voiceHolder() const { return sender.isEmpty() ? source : sender; }
};

} // namespace vocalia::monitor

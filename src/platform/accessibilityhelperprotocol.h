#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QDeadlineTimer>

#include <cstdint>
#include <optional>

namespace vocalia::helperprotocol {

// What the program and its accessibility helper (vocalia-accessibility) say
// to each other over a stream socket: frames of a 32-bit length and a
// QDataStream payload.
//
// A question: its kind, the processes heard from since the last question
// (each a 32-bit process id, counted first), then its arguments. An answer:
// whether the helper's bus connection stands, what the helper said meanwhile
// (a count, then each word's key and text), then the result. Controls are
// the helper's 32-bit numbers.
enum class Question : quint8 {
    Available = 1,     // -> nothing more
    WindowRoot,        // pid, title, window class -> control
    FindControl,       // parent, control class, whether titled, title -> control
    NextSibling,       // control -> control
    Name,              // control -> name
    Text,              // control -> whether read, text
    TextSince,         // control, seen's last lines, seen end, most characters -> text, grown, end
    BusNameOf,         // pid -> bus name (UTF-8)
    ListItems,         // control -> whether read, items
    ConversationViews, // window -> count, then each name and control
};

// The most a frame may hold: a conversation's text read whole and more.
constexpr quint32 LargestFrame = 64 * 1024 * 1024;

QDataStream::Version streamVersion();

// Writes the whole frame; false when the other side is gone.
bool writeFrame(int socket, const QByteArray &payload);
// Reads one whole frame, waiting until deadline; nothing when the other side
// is gone, the deadline passed or the frame is not one.
std::optional<QByteArray> readFrame(int socket, QDeadlineTimer deadline = QDeadlineTimer::Forever);

} // namespace vocalia::helperprotocol

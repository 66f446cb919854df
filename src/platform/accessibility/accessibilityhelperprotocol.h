#pragma once

#include "platform/accessibility/accessibledesktop.h"

#include <QByteArray>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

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
    Frames,            // program names -> count, then each program (see writeFrames)
};

// The most a frame may hold: a conversation's text read whole and more.
constexpr quint32 LargestFrame = 64 * 1024 * 1024;

QDataStream::Version streamVersion();

// Writes the whole frame; false when the other side is gone.
bool writeFrame(int socket, const QByteArray &payload);
// Reads one whole frame, waiting until deadline; nothing when the other side
// is gone, the deadline passed or the frame is not one.
std::optional<QByteArray> readFrame(int socket, QDeadlineTimer deadline = QDeadlineTimer::Forever);

// Reads a list of texts as QDataStream writes it. Its count is believed
// only as far as the bytes left can hold that many texts, so that a damaged
// count fails the read instead of reserving memory for it.
QDataStream &readTexts(QDataStream &in, QStringList &texts);

// What an answer says before its result.
struct AnswerHead
{
    bool busReady = false;
    QStringList said; // each word's key, then its text
    QByteArray result;
};

// The parts of an answer frame; nothing when it is not one.
std::optional<AnswerHead> readAnswer(const QByteArray &frame);

// An answer's result, read in the order it was written; what cannot be read
// stays as it was.
class ResultReader
{
public:
    explicit ResultReader(const QByteArray &bytes);
    template <typename T> ResultReader &operator>>(T &value)
    {
        m_in >> value;
        return *this;
    }
    ResultReader &operator>>(QStringList &texts);
    bool ok() const { return m_in.status() == QDataStream::Ok; }

private:
    QByteArray m_bytes;
    QDataStream m_in;
};

// One conversation view of a window, as the helper names it.
struct ViewEntry
{
    QString name;
    quint32 control = 0;
};
// The most views one window is taken to have.
constexpr quint32 MostViews = 10000;
// The views of a ConversationViews answer's result; nothing when it is cut
// short or is not one.
std::optional<std::vector<ViewEntry>> readViews(const QByteArray &result);

// The most programs and frames of each a Frames answer is taken to hold.
constexpr quint32 MostPrograms = 1000;
constexpr quint32 MostFrames = 1000;
// A Frames answer's result: the count of programs, then each program's
// process, bus name (UTF-8), name, whether it answered and its count of
// frames, each frame's window (the helper's 32-bit number), path, name,
// whether the name was cut, whether it is active and whether a dialog.
void writeFrames(QDataStream &out, const std::vector<AccessibleDesktop::ProgramFrames> &programs);
// Nothing when it is cut short, holds more than the most or is not one.
// The windows are the helper's numbers.
std::optional<std::vector<AccessibleDesktop::ProgramFrames>> readFrames(const QByteArray &result);

} // namespace vocalia::helperprotocol

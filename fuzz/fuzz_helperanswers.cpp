#include "fuzzinput.h"

#include "platform/accessibility/accessibilityhelperprotocol.h"

#include <QIODevice>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

using namespace vocalia;
using namespace vocalia::helperprotocol;

namespace {

// A frame of a 32-bit length and its payload, as the helper writes it.
QByteArray framed(const QByteArray &payload)
{
    const quint32 length = qToBigEndian(static_cast<quint32>(payload.size()));
    return QByteArray(reinterpret_cast<const char *>(&length), sizeof length) + payload;
}

template <typename... T> QByteArray written(const T &...values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion());
    (out << ... << values);
    return bytes;
}

// The frames the helper's bytes hold, read off a socket as the program
// reads them.
QList<QByteArray> framesOf(const uint8_t *data, size_t size)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        std::abort();
    fuzz::Expect(::send(ends[1], data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size),
                 "the socket takes it all");
    ::close(ends[1]);
    QList<QByteArray> frames;
    while (const std::optional<QByteArray> frame = readFrame(ends[0], QDeadlineTimer(10000)))
        frames.append(*frame);
    ::close(ends[0]);
    return frames;
}

// Every shape of result the program reads, each from the same bytes.
void readResults(const QByteArray &result)
{
    quint32 id = 0;
    ResultReader(result) >> id;
    QString name;
    ResultReader(result) >> name;
    bool read = false;
    QString text;
    ResultReader(result) >> read >> text;
    bool grown = false;
    qint64 end = -1;
    ResultReader(result) >> text >> grown >> end;
    QByteArray busName;
    ResultReader(result) >> busName;
    QStringList items;
    ResultReader(result) >> read >> items;

    quint32 count = 0;
    ResultReader(result) >> count;
    if (const std::optional<std::vector<ViewEntry>> views = readViews(result)) {
        fuzz::Expect(views->size() == std::min(count, MostViews),
                     "a window's views are as many as the helper said, bounded");
        QByteArray again = written(count);
        for (const ViewEntry &view : *views)
            again += written(view.name, view.control);
        fuzz::Expect(result.startsWith(again), "the views read are what the helper wrote");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QByteArray readBack;
    for (const QByteArray &frame : framesOf(data, size)) {
        readBack += framed(frame);
        const std::optional<AnswerHead> head = readAnswer(frame);
        if (!head)
            continue;
        // A bool is written as one byte, 1 for true; any other byte but 0 reads as true.
        QByteArray canonical = frame;
        canonical[0] = head->busReady ? 1 : 0;
        fuzz::Expect(written(head->busReady, head->said) + head->result == canonical,
                     "an answer reads back into the bytes the helper wrote");
        readResults(head->result);
    }
    fuzz::Expect(bytes.startsWith(readBack), "the frames read are the helper's bytes");
    // What is left is no whole frame.
    const QByteArray rest = bytes.sliced(readBack.size());
    if (rest.size() >= 4)
        fuzz::Expect(qFromBigEndian<quint32>(rest.constData()) > qMin<quint32>(rest.size() - 4, LargestFrame),
                     "no whole frame is left unread");
    return 0;
}

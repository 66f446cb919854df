#include "platform/accessibility/accessibilityhelperprotocol.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vocalia::helperprotocol {

namespace {

bool writeAll(int socket, const char *data, qsizetype size)
{
    while (size > 0) {
        // No SIGPIPE when the other side is gone: a failed write says so.
        const ssize_t written = ::send(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{socket, POLLOUT, 0};
            ::poll(&p, 1, -1);
            continue;
        }
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool readAll(int socket, char *data, qsizetype size, QDeadlineTimer deadline)
{
    while (size > 0) {
        pollfd p{socket, POLLIN, 0};
        const qint64 left = deadline.remainingTime();
        const int ready = ::poll(&p, 1, left < 0 ? -1 : static_cast<int>(std::min<qint64>(left, 1 << 30)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t got = ::recv(socket, data, static_cast<size_t>(size), MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= got;
    }
    return true;
}

} // namespace

QDataStream::Version streamVersion()
{
    return QDataStream::Qt_6_4;
}

bool writeFrame(int socket, const QByteArray &payload)
{
    if (static_cast<quint64>(payload.size()) > LargestFrame)
        return false;
    const quint32 length = qToBigEndian(static_cast<quint32>(payload.size()));
    return writeAll(socket, reinterpret_cast<const char *>(&length), sizeof length) &&
           writeAll(socket, payload.constData(), payload.size());
}

std::optional<QByteArray> readFrame(int socket, QDeadlineTimer deadline)
{
    quint32 length = 0;
    if (!readAll(socket, reinterpret_cast<char *>(&length), sizeof length, deadline))
        return std::nullopt;
    length = qFromBigEndian(length);
    if (length > LargestFrame)
        return std::nullopt;
    QByteArray payload(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (!readAll(socket, payload.data(), payload.size(), deadline))
        return std::nullopt;
    return payload;
}

QDataStream &readTexts(QDataStream &in, QStringList &texts)
{
    texts.clear();
    quint32 count = 0;
    in >> count;
    // Each text takes at least its 32-bit length.
    const qint64 left = in.device() ? in.device()->bytesAvailable() : 0;
    if (in.status() != QDataStream::Ok || qint64(count) > left / 4) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    for (quint32 i = 0; i < count; ++i) {
        QString text;
        in >> text;
        if (in.status() != QDataStream::Ok) {
            texts.clear();
            break;
        }
        texts.append(std::move(text));
    }
    return in;
}

std::optional<AnswerHead> readAnswer(const QByteArray &frame)
{
    QDataStream in(frame);
    in.setVersion(streamVersion());
    AnswerHead head;
    in >> head.busReady;
    readTexts(in, head.said);
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    head.result = frame.mid(in.device()->pos());
    return head;
}

ResultReader::ResultReader(const QByteArray &bytes) : m_bytes(bytes), m_in(m_bytes)
{
    m_in.setVersion(streamVersion());
}

ResultReader &ResultReader::operator>>(QStringList &texts)
{
    readTexts(m_in, texts);
    return *this;
}

std::optional<std::vector<ViewEntry>> readViews(const QByteArray &result)
{
    ResultReader answer(result);
    quint32 count = 0;
    answer >> count;
    std::vector<ViewEntry> views;
    for (quint32 i = 0; i < count && i < MostViews && answer.ok(); ++i) {
        ViewEntry view;
        answer >> view.name >> view.control;
        views.push_back(std::move(view));
    }
    // A cut answer is not taken for a window with fewer views.
    if (!answer.ok())
        return std::nullopt;
    return views;
}

void writeFrames(QDataStream &out, const std::vector<AccessibleDesktop::ProgramFrames> &programs)
{
    // A window number that does not fit goes as none.
    const auto onWire = [](AccessibleDesktop::Id id) {
        return id <= std::numeric_limits<quint32>::max() ? static_cast<quint32>(id) : quint32(0);
    };
    out << static_cast<quint32>(programs.size());
    for (const AccessibleDesktop::ProgramFrames &program : programs) {
        out << quint32(program.pid) << QByteArray::fromStdString(program.busName) << program.name
            << program.answered << static_cast<quint32>(program.frames.size());
        for (const AccessibleDesktop::Frame &frame : program.frames)
            out << onWire(frame.window) << frame.path << frame.name << frame.nameCut << frame.active
                << frame.dialog;
    }
}

std::optional<std::vector<AccessibleDesktop::ProgramFrames>> readFrames(const QByteArray &result)
{
    ResultReader answer(result);
    quint32 programCount = 0;
    answer >> programCount;
    if (!answer.ok() || programCount > MostPrograms)
        return std::nullopt;
    std::vector<AccessibleDesktop::ProgramFrames> programs;
    for (quint32 i = 0; i < programCount && answer.ok(); ++i) {
        AccessibleDesktop::ProgramFrames program;
        quint32 pid = 0, frameCount = 0;
        QByteArray busName;
        answer >> pid >> busName >> program.name >> program.answered >> frameCount;
        if (!answer.ok() || frameCount > MostFrames)
            return std::nullopt;
        program.pid = pid;
        program.busName = busName.toStdString();
        for (quint32 f = 0; f < frameCount && answer.ok(); ++f) {
            AccessibleDesktop::Frame frame;
            quint32 window = 0;
            answer >> window >> frame.path >> frame.name >> frame.nameCut >> frame.active >> frame.dialog;
            frame.window = window;
            program.frames.push_back(std::move(frame));
        }
        programs.push_back(std::move(program));
    }
    if (!answer.ok())
        return std::nullopt;
    return programs;
}

} // namespace vocalia::helperprotocol

#include "platform/wayland/pipetransfer.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vocalia {

namespace {
constexpr qsizetype ChunkBytes = 64 * 1024;
} // namespace

PipeTransfer::PipeTransfer(int readFd, qsizetype maxBytes, int idleMs, QObject *parent)
    : QObject(parent), m_fd(readFd), m_maxBytes(maxBytes)
{
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PipeTransfer::readAvailable);
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleMs);
    connect(&m_idle, &QTimer::timeout, this, [this] { finish(End::Stalled); });
    m_idle.start();
}

PipeTransfer::~PipeTransfer()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void PipeTransfer::readAvailable()
{
    while (m_fd >= 0) {
        // One byte past the limit tells a copy of just that size from a larger one.
        if (m_bytes.size() > m_maxBytes) {
            m_bytes.truncate(m_maxBytes);
            finish(End::TooLarge);
            return;
        }
        const qsizetype room = std::min(ChunkBytes, m_maxBytes + 1 - m_bytes.size());
        const qsizetype had = m_bytes.size();
        m_bytes.resize(had + room);
        const ssize_t got = ::read(m_fd, m_bytes.data() + had, static_cast<size_t>(room));
        m_bytes.resize(had + std::max<ssize_t>(got, 0));
        if (got > 0) {
            m_idle.start();
            continue;
        }
        if (got == 0)
            finish(End::Done);
        else if (errno != EAGAIN && errno != EINTR)
            finish(End::Failed);
        // EAGAIN: the writer has more to come, or is silent.
        return;
    }
}

void PipeTransfer::finish(End end)
{
    if (m_fd < 0)
        return;
    m_idle.stop();
    m_notifier->setEnabled(false);
    ::close(m_fd);
    m_fd = -1;
    Q_EMIT ended(end);
}

} // namespace vocalia

#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace vocalia {

// The bytes another program writes into a pipe, read as they come from the
// event loop, so that a slow or silent writer never holds the program up.
// Ends once: when the writer closes its end (done), when it has written
// nothing for idleMs (stalled), or at maxBytes (the rest is left unread).
class PipeTransfer : public QObject
{
    Q_OBJECT
public:
    enum class End { Done, Stalled, TooLarge, Failed };

    // Takes the pipe's read end and closes it when it ends or is deleted.
    PipeTransfer(int readFd, qsizetype maxBytes, int idleMs, QObject *parent = nullptr);
    ~PipeTransfer() override;
    PipeTransfer(const PipeTransfer &) = delete;
    PipeTransfer &operator=(const PipeTransfer &) = delete;

    const QByteArray &bytes() const { return m_bytes; }

Q_SIGNALS:
    void ended(vocalia::PipeTransfer::End end);

private:
    void readAvailable();
    void finish(End end);

    int m_fd;
    qsizetype m_maxBytes;
    QByteArray m_bytes;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_idle;
};

} // namespace vocalia

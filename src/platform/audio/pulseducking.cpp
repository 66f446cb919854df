/*
 * Lowers other programs' playback streams and puts them back, on a worker thread that takes jobs
 * from a queue in order. The public calls only post a job: a percentage to lower to, or
 * RestoreJob. The worker reaches the server through Connection, which drives a libpulse main loop
 * by hand and gives up a wait after a set time. Each stream's volumes from before are kept in
 * m_lowered and mirrored in the note file before the stream is touched, and a later Worker reads
 * that file when it is made. The mutex guards the queue and its flags, not the list or the
 * connection.
 */
#include "platform/audio/pulseducking.h"

#include "base/transcript.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vocalia {

namespace {

// Holds for each wait on its own, so a job that connects, lists and sets volumes can take several
// times as long.
constexpr std::chrono::milliseconds AnswerTimeout{1000};

// A connection to the server, kept for as long as it works. Used by one
// thread only.
class Connection
{
public:
    explicit Connection(QByteArray server) : m_server(std::move(server)), m_loop(pa_mainloop_new()) {}
    ~Connection()
    {
        close();
        pa_mainloop_free(m_loop);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Connects when there is no working connection: none yet, or the server
    // went away since. False when the server cannot be reached.
    bool ensure()
    {
        if (m_context) {
            // Takes in what the server said meanwhile, a hang-up too.
            while (pa_mainloop_iterate(m_loop, 0, nullptr) > 0) {
            }
            // Any other state means the server hung up; the old context cannot be used again, so a
            // new one is made below.
            if (pa_context_get_state(m_context) == PA_CONTEXT_READY)
                return true;
            close();
        }
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Vocalia sound lowering");
        if (!m_context || pa_context_connect(m_context, m_server.isEmpty() ? nullptr : m_server.constData(),
                                             PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            close();
            return false;
        }
        // The wait also ends when the context fails, so that a refused connection is noticed at
        // once and not after the full timeout. That is why the state is looked at once more
        // afterwards.
        const bool ready = runUntil([this] {
                               const pa_context_state_t state = pa_context_get_state(m_context);
                               return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
                           }) &&
                           pa_context_get_state(m_context) == PA_CONTEXT_READY;
        if (!ready)
            close();
        return ready;
    }

    pa_context *context() const { return m_context; }

    // Runs the loop until the operation is done; false when it was not in time.
    bool finish(pa_operation *operation)
    {
        // libpulse returns null when it could not even start the operation, for example on a lost
        // connection.
        if (!operation)
            return false;
        const bool done =
            runUntil([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
        pa_operation_unref(operation);
        return done;
    }

private:
    void close()
    {
        if (!m_context)
            return;
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }

    // Steps the loop until done() holds; false on timeout or a loop error. The condition is tested
    // before the first step, so what already holds costs no wait.
    bool runUntil(const std::function<bool()> &done)
    {
        const auto deadline = std::chrono::steady_clock::now() + AnswerTimeout;
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || pa_mainloop_prepare(m_loop, static_cast<int>(left.count())) < 0 ||
                pa_mainloop_poll(m_loop) < 0 || pa_mainloop_dispatch(m_loop) < 0)
                return false;
        }
        return true;
    }

    QByteArray m_server;
    pa_mainloop *m_loop;
    pa_context *m_context = nullptr;
};

struct Stream
{
    std::uint32_t index;
    QByteArray processId;
    QByteArray owner;
    pa_cvolume volume;
};

// Identifies a stream beyond its index. The name is turned to hex so that spaces or line breaks in
// it cannot break up a line of the note: process 1234 with the name "Music" gives "1234
// 4d75736963".
QByteArray ownerOf(const pa_sink_input_info &info, const QByteArray &processId)
{
    return processId + ' ' + QByteArray(info.name ? info.name : "").toHex();
}

// Lists the streams whose volume can be read and set. libpulse calls collect once per stream while
// finish() runs the loop, then once more with eol set and no stream.
QList<Stream> playbackStreams(Connection &session)
{
    QList<Stream> streams;
    const auto collect = [](pa_context *, const pa_sink_input_info *info, int eol, void *data) {
        if (eol || !info || !info->has_volume || !info->volume_writable)
            return;
        // A stream need not name its process; the dash keeps that field of the note filled.
        const char *pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
        const QByteArray processId = pid ? QByteArray(pid) : QByteArray("-");
        static_cast<QList<Stream> *>(data)->append(
            {info->index, processId, ownerOf(*info, processId), info->volume});
    };
    session.finish(pa_context_get_sink_input_info_list(session.context(), collect, &streams));
    return streams;
}

// True only means that the operation ended in time, not that the server accepted the volume.
bool setVolume(Connection &session, std::uint32_t index, const pa_cvolume &volume)
{
    return session.finish(
        pa_context_set_sink_input_volume(session.context(), index, &volume, nullptr, nullptr));
}

} // namespace

// Owns the thread, the queue and the record of what is lowered. A restore is queued as a job like
// any other, so it cannot overtake a lowering asked for earlier.
class PulseDucking::Worker
{
public:
    // The note is read and the first job queued before the thread exists, so neither needs the
    // lock, and no later lowering can come before that restore.
    Worker(QByteArray server, QString noteFile)
        : m_connection(std::move(server)), m_noteFile(std::move(noteFile))
    {
        // What a run before did not put back.
        readNote();
        if (!m_lowered.isEmpty()) {
            Transcript::instance().note(
                QStringLiteral("Putting back the sound of %1 stream(s) lowered by an earlier run.")
                    .arg(m_lowered.size()));
            m_jobs.push_back(RestoreJob);
        }
        m_thread = std::thread([this] { run(); });
    }
    // The last restore goes behind the jobs still waiting. run() leaves only once the queue is
    // empty, so join() returns after all of them, this one included.
    ~Worker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(RestoreJob);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    // percent: lower to it; RestoreJob: put back.
    void post(int job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(job);
        }
        m_wake.notify_one();
    }
    // An empty queue is not enough: a job is taken out before it is carried out, and m_busy covers
    // that time.
    void waitUntilDone()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
    }

    // Shares the queue's int with the percentages; it cannot be mistaken for one because lower()
    // drops anything not above 0.
    static constexpr int RestoreJob = 0;

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
            if (m_jobs.empty())
                return;
            const int job = m_jobs.front();
            m_jobs.pop_front();
            m_busy = true;
            // Unlocked while the job talks to the server, so that post() never waits for it.
            lock.unlock();
            job == RestoreJob ? restoreNow() : lowerNow(job);
            lock.lock();
            m_busy = false;
            if (m_jobs.empty())
                m_done.notify_all();
        }
    }

    void lowerNow(int percent);
    void restoreNow();
    void writeNote() const;
    void readNote();

    Connection m_connection;
    QString m_noteFile;
    // Only the worker's thread touches these once it runs.
    QList<Lowered> m_lowered;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<int> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

PulseDucking::PulseDucking(QByteArray server, QString noteFile)
    : m_worker(std::make_unique<Worker>(std::move(server), std::move(noteFile)))
{
}

PulseDucking::~PulseDucking() = default;

QString PulseDucking::defaultNoteFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/lowered-streams");
}

// A percentage of 0 or less is ignored, since 0 in the queue would mean to put back.
void PulseDucking::lower(int percent)
{
    if (percent > 0)
        m_worker->post(percent);
}

void PulseDucking::restore()
{
    m_worker->post(Worker::RestoreJob);
}

void PulseDucking::waitUntilDone()
{
    m_worker->waitUntilDone();
}

// When the server cannot be reached the job is dropped, and nothing is noted.
void PulseDucking::Worker::lowerNow(int percent)
{
    if (!m_connection.ensure())
        return;
    const QByteArray ownProcess = QByteArray::number(static_cast<qint64>(::getpid()));
    for (const Stream &stream : playbackStreams(m_connection)) {
        if (stream.processId == ownProcess)
            continue;
        // A stream lowered before is left as it is. Otherwise its lowered volume would be recorded
        // as the one to put back, and the real one would be lost.
        const bool already = std::any_of(m_lowered.cbegin(), m_lowered.cend(),
                                         [&stream](const Lowered &l) { return l.index == stream.index; });
        if (already)
            continue;
        Lowered lowered{stream.index, stream.owner, {}};
        pa_cvolume quieter = stream.volume;
        // Each channel is scaled by itself, which keeps the balance: 65536 at 30 percent becomes
        // 19660. The product is taken in 64 bits because a large volume times the percentage can
        // exceed 32.
        for (std::uint8_t c = 0; c < stream.volume.channels; ++c) {
            lowered.volume.push_back(stream.volume.values[c]);
            quieter.values[c] =
                static_cast<pa_volume_t>(std::uint64_t(stream.volume.values[c]) * percent / 100);
        }
        // Noted before it is lowered: a run killed in between still puts it back.
        m_lowered.append(lowered);
        writeNote();
        setVolume(m_connection, stream.index, quieter);
    }
}

void PulseDucking::Worker::restoreNow()
{
    if (m_lowered.isEmpty())
        return;
    if (!m_connection.ensure())
        return; // Kept, and noted, for a later try.
    const QList<Stream> streams = playbackStreams(m_connection);
    for (const Lowered &lowered : std::as_const(m_lowered)) {
        // Only the very stream lowered: an index the server gave again to
        // another program's stream belongs to another owner.
        const auto stream = std::find_if(streams.cbegin(), streams.cend(), [&lowered](const Stream &s) {
            return s.index == lowered.index && s.owner == lowered.owner;
        });
        // The stream has ended or its channels no longer match the recorded volumes; it is passed
        // over and forgotten with the rest below.
        if (stream == streams.cend() || stream->volume.channels != lowered.volume.size())
            continue;
        pa_cvolume volume = stream->volume;
        for (std::uint8_t c = 0; c < volume.channels; ++c)
            volume.values[c] = lowered.volume[c];
        setVolume(m_connection, lowered.index, volume);
    }
    // List and note are emptied together, so that a later run does not put back old volumes again.
    m_lowered.clear();
    QFile::remove(m_noteFile);
}

// Writes the whole list anew each time. QSaveFile replaces the old note only on commit, so a run
// killed halfway leaves the previous note intact.
void PulseDucking::Worker::writeNote() const
{
    QDir().mkpath(QFileInfo(m_noteFile).absolutePath());
    QSaveFile file(m_noteFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const Lowered &lowered : m_lowered) {
        QByteArrayList volumes;
        for (const std::uint32_t v : lowered.volume)
            volumes << QByteArray::number(v);
        // Gives a line such as "7 1234 4d75736963 65536,65536" for a stereo stream with index 7.
        file.write(QByteArray::number(lowered.index) + ' ' + lowered.owner + ' ' + volumes.join(',') + '\n');
    }
    file.commit();
}

// A missing file means that nothing is left to put back. A line that does not parse is skipped
// without affecting the others.
void PulseDucking::Worker::readNote()
{
    QFile file(m_noteFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Each line: index, process id, the name in hex, the volumes.
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The empty piece after the last line break has one field and drops out here too.
        const QByteArrayList fields = line.split(' ');
        if (fields.size() != 4)
            continue;
        bool ok = false;
        Lowered lowered{fields.at(0).toUInt(&ok), fields.at(1) + ' ' + fields.at(2), {}};
        // One bad volume rejects the whole line, since the remaining ones would no longer match
        // the channels.
        for (const QByteArray &v : fields.at(3).split(',')) {
            bool volumeOk = false;
            const std::uint32_t value = v.toUInt(&volumeOk);
            if (volumeOk && value <= PA_VOLUME_MAX)
                lowered.volume.push_back(value);
            else
                ok = false;
        }
        // A pa_cvolume has room for PA_CHANNELS_MAX channels, so a longer list cannot belong to a
        // stream.
        if (ok && !lowered.volume.empty() && lowered.volume.size() <= PA_CHANNELS_MAX)
            m_lowered.append(lowered);
    }
}

} // namespace vocalia

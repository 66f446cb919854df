#include "platform/pulseducking.h"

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
#include <functional>

namespace vocalia {

namespace {

constexpr std::chrono::milliseconds AnswerTimeout{1000};

// One connection to the server for one piece of work, answered in turn.
class Session
{
public:
    explicit Session(const QByteArray &server)
    {
        m_loop = pa_mainloop_new();
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Vocalia sound lowering");
        if (!m_context || pa_context_connect(m_context, server.isEmpty() ? nullptr : server.constData(),
                                             PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
        m_ready = runUntil([this] {
                      const pa_context_state_t state = pa_context_get_state(m_context);
                      return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
                  }) &&
                  pa_context_get_state(m_context) == PA_CONTEXT_READY;
    }
    ~Session()
    {
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        pa_mainloop_free(m_loop);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool ready() const { return m_ready; }
    pa_context *context() const { return m_context; }

    // Runs the loop until the operation is done; false when it was not in time.
    bool finish(pa_operation *operation)
    {
        if (!operation)
            return false;
        const bool done =
            runUntil([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
        pa_operation_unref(operation);
        return done;
    }

private:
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

    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    bool m_ready = false;
};

struct Stream
{
    std::uint32_t index;
    QByteArray processId;
    QByteArray owner;
    pa_cvolume volume;
};

QByteArray ownerOf(const pa_sink_input_info &info, const QByteArray &processId)
{
    return processId + ' ' + QByteArray(info.name ? info.name : "").toHex();
}

QList<Stream> playbackStreams(Session &session)
{
    QList<Stream> streams;
    const auto collect = [](pa_context *, const pa_sink_input_info *info, int eol, void *data) {
        if (eol || !info || !info->has_volume || !info->volume_writable)
            return;
        const char *pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
        const QByteArray processId = pid ? QByteArray(pid) : QByteArray("-");
        static_cast<QList<Stream> *>(data)->append(
            {info->index, processId, ownerOf(*info, processId), info->volume});
    };
    session.finish(pa_context_get_sink_input_info_list(session.context(), collect, &streams));
    return streams;
}

bool setVolume(Session &session, std::uint32_t index, const pa_cvolume &volume)
{
    return session.finish(
        pa_context_set_sink_input_volume(session.context(), index, &volume, nullptr, nullptr));
}

} // namespace

PulseDucking::PulseDucking(QByteArray server, QString noteFile)
    : m_server(std::move(server)), m_noteFile(std::move(noteFile))
{
    // What a run before did not put back.
    readNote();
    if (!m_lowered.isEmpty()) {
        Transcript::instance().note(
            QStringLiteral("Putting back the sound of %1 stream(s) lowered by an earlier run.")
                .arg(m_lowered.size()));
        restore();
    }
}

PulseDucking::~PulseDucking()
{
    restore();
}

QString PulseDucking::defaultNoteFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/lowered-streams");
}

void PulseDucking::lower(int percent)
{
    Session session(m_server);
    if (!session.ready())
        return;
    const QByteArray ownProcess = QByteArray::number(static_cast<qint64>(::getpid()));
    for (const Stream &stream : playbackStreams(session)) {
        if (stream.processId == ownProcess)
            continue;
        const bool already = std::any_of(m_lowered.cbegin(), m_lowered.cend(),
                                         [&stream](const Lowered &l) { return l.index == stream.index; });
        if (already)
            continue;
        Lowered lowered{stream.index, stream.owner, {}};
        pa_cvolume quieter = stream.volume;
        for (std::uint8_t c = 0; c < stream.volume.channels; ++c) {
            lowered.volume.push_back(stream.volume.values[c]);
            quieter.values[c] =
                static_cast<pa_volume_t>(std::uint64_t(stream.volume.values[c]) * percent / 100);
        }
        // Noted before it is lowered: a run killed in between still puts it back.
        m_lowered.append(lowered);
        writeNote();
        setVolume(session, stream.index, quieter);
    }
}

void PulseDucking::restore()
{
    if (m_lowered.isEmpty())
        return;
    Session session(m_server);
    if (!session.ready())
        return; // Kept, and noted, for a later try.
    const QList<Stream> streams = playbackStreams(session);
    for (const Lowered &lowered : std::as_const(m_lowered)) {
        // Only the very stream lowered: an index the server gave again to
        // another program's stream belongs to another owner.
        const auto stream = std::find_if(streams.cbegin(), streams.cend(), [&lowered](const Stream &s) {
            return s.index == lowered.index && s.owner == lowered.owner;
        });
        if (stream == streams.cend() || stream->volume.channels != lowered.volume.size())
            continue;
        pa_cvolume volume = stream->volume;
        for (std::uint8_t c = 0; c < volume.channels; ++c)
            volume.values[c] = lowered.volume[c];
        setVolume(session, lowered.index, volume);
    }
    m_lowered.clear();
    QFile::remove(m_noteFile);
}

void PulseDucking::writeNote() const
{
    QDir().mkpath(QFileInfo(m_noteFile).absolutePath());
    QSaveFile file(m_noteFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const Lowered &lowered : m_lowered) {
        QByteArrayList volumes;
        for (const std::uint32_t v : lowered.volume)
            volumes << QByteArray::number(v);
        file.write(QByteArray::number(lowered.index) + ' ' + lowered.owner + ' ' + volumes.join(',') + '\n');
    }
    file.commit();
}

void PulseDucking::readNote()
{
    QFile file(m_noteFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Each line: index, process id, the name in hex, the volumes.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArrayList fields = line.split(' ');
        if (fields.size() != 4)
            continue;
        bool ok = false;
        Lowered lowered{fields.at(0).toUInt(&ok), fields.at(1) + ' ' + fields.at(2), {}};
        for (const QByteArray &v : fields.at(3).split(',')) {
            bool volumeOk = false;
            const std::uint32_t value = v.toUInt(&volumeOk);
            if (volumeOk && value <= PA_VOLUME_MAX)
                lowered.volume.push_back(value);
            else
                ok = false;
        }
        if (ok && !lowered.volume.empty() && lowered.volume.size() <= PA_CHANNELS_MAX)
            m_lowered.append(lowered);
    }
}

} // namespace vocalia

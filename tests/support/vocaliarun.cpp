#include "support/vocaliarun.h"

#include "support/pulseserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <vector>

namespace vocalia::test {

namespace {

constexpr int RecordingRate = 22050;

// Whether each 20 ms step of 16-bit samples is louder than a whisper.
std::vector<bool> loudSteps(const QByteArray &raw, int rate)
{
    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    const qsizetype count = raw.size() / 2;
    const qsizetype step = rate / 50;
    std::vector<bool> loud;
    for (qsizetype at = 0; at + step <= count; at += step) {
        double sum = 0;
        for (qsizetype i = at; i < at + step; ++i)
            sum += double(samples[i]) * samples[i];
        loud.push_back(std::sqrt(sum / double(step)) > 300);
    }
    return loud;
}

double audibleSeconds(const QByteArray &raw, int rate)
{
    const std::vector<bool> loud = loudSteps(raw, rate);
    return double(std::count(loud.begin(), loud.end(), true)) / 50.0;
}

} // namespace

QString readTextFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeWholeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QString VocaliaRun::start(const QString &source, const Settings &settings, const QProcessEnvironment &extra)
{
    QSettings ini(QDir(m_homePath).filePath(QStringLiteral("config/Vocalia!/Vocalia!.ini")),
                  QSettings::IniFormat);
    ini.setValue(QStringLiteral("Settings/TB"), source);
    for (const auto &[key, value] : settings)
        ini.setValue(QStringLiteral("Settings/") + key, value);
    ini.sync();
    m_transcript = QDir(m_homePath).filePath(QStringLiteral("spoken.log"));
    // A run before in the same home left its log.
    QFile::remove(m_transcript);
    QProcessEnvironment env = m_session;
    env.insert(QStringLiteral("PULSE_SERVER"), QString::fromLocal8Bit(m_pulse.serverString()));
    env.insert(QStringLiteral("HOME"), m_homePath);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(m_homePath).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(m_homePath).filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("VOCALIA_TRANSCRIPT"), m_transcript);
    env.insert(QStringLiteral("VOCALIA_HEADLESS"), QStringLiteral("1"));
    env.insert(extra);
    m_process.setProcessEnvironment(env);
    if (m_keepErrorOutput) {
        m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        m_process.setStandardErrorFile(errorOutputPath());
    } else {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    m_process.start(QStringLiteral(VOCALIA_BIN_DIR "/vocalia"), m_arguments);
    if (!m_process.waitForStarted())
        return QStringLiteral("vocalia did not start");
    const QDeadlineTimer deadline(40000);
    while (!log().contains(QStringLiteral("NOTE: Vocalia is running."))) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return QStringLiteral("vocalia did not come up: ") + log();
        m_process.waitForFinished(100);
    }
    // The greeting has been spoken; what follows is the messages.
    if (log().contains(QStringLiteral("MESSAGE:")))
        return QStringLiteral("a message before any arrived: ") + log();
    return QString();
}

bool VocaliaRun::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return false;
    ::kill(static_cast<pid_t>(m_process.processId()), SIGINT);
    return m_process.waitForFinished(20000) && m_process.exitStatus() == QProcess::NormalExit &&
           m_process.exitCode() == 0;
}

VocaliaRun::~VocaliaRun()
{
    for (QProcess *p : {&m_parec, &m_process}) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

QString VocaliaRun::log() const
{
    return readTextFile(m_transcript);
}

QString VocaliaRun::errorOutput() const
{
    return readTextFile(errorOutputPath());
}

QStringList VocaliaRun::spoken() const
{
    QStringList spoken;
    for (const QString &line : log().split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("SPEAK: ")))
            spoken << line.mid(7).toUpper();
    }
    return spoken;
}

bool VocaliaRun::pressKey(const QString &key)
{
    QProcess p;
    p.setProcessEnvironment(m_session);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(m_process.processId()),
             QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("Vocalia"),
             QStringLiteral("windowfocus"), QStringLiteral("--sync"), QStringLiteral("key"), key});
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void VocaliaRun::startRecording()
{
    m_parec.setProcessEnvironment(m_pulse.clientEnvironment());
    m_parec.setStandardOutputFile(QDir(m_homePath).filePath(QStringLiteral("heard.raw")));
    m_parec.start(QStringLiteral("parec"),
                  {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                   QStringLiteral("--rate=") + QString::number(RecordingRate), QStringLiteral("--channels=1"),
                   QStringLiteral("-d"), PulseServer::monitorSource()});
    m_parec.waitForStarted();
}

double VocaliaRun::stopRecording()
{
    m_parec.terminate();
    m_parec.waitForFinished(5000);
    QFile f(QDir(m_homePath).filePath(QStringLiteral("heard.raw")));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return audibleSeconds(f.readAll(), RecordingRate);
}

QByteArray VocaliaRun::recordedSoFar() const
{
    QFile f(QDir(m_homePath).filePath(QStringLiteral("heard.raw")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double VocaliaRun::heardSoFar() const
{
    return audibleSeconds(recordedSoFar(), RecordingRate);
}

double VocaliaRun::quietAtEnd() const
{
    const std::vector<bool> loud = loudSteps(recordedSoFar(), RecordingRate);
    const auto last = std::find(loud.rbegin(), loud.rend(), true);
    return double(last - loud.rbegin()) / 50.0;
}

} // namespace vocalia::test

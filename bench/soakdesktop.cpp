/*
 * Runs one desktop and feeds it numbered lines, recording what was sent so that it can be compared
 * with what the program spoke. start() brings up the session and the sound server, then the client
 * or notification service, and the program last; the calls that read m_program need it to have
 * succeeded. beginPosting() marks a position in the list of spoken texts, post() then fills
 * m_posted and m_postedAt, and sampleMemory() fills m_memory. After stopProgram(), figures() and
 * keep() hand on those records together with the program's log.
 */
#include "soakdesktop.h"

#include "support/processtable.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <functional>

namespace vocalia::test {

namespace {

// The words naming the conversations; none is in the acronym dictionary.
constexpr std::array<const char *, SoakDesktop::Conversations> Words = {"amber", "birch", "cedar", "maple",
                                                                        "willow"};
// A program in the default list of those whose notifications are read.
const QString NotifyingApp = QStringLiteral("Telegram Desktop");

// The condition is checked before the deadline, so it runs at least once, and once more after the
// last pause. The wait can overrun timeoutMs by a pause plus the time the condition itself takes.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

// Replaces a file that is already there. An empty text counts as written, since a write of 0 bytes
// passes and -1 fails.
bool writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// The program's accessibility helper; 0 while it runs none.
qint64 helperOf(qint64 program)
{
    const QMap<qint64, qint64> parents = parentsOfProcesses();
    // The map goes from a process to its parent, so this finds a direct child of the program whose
    // command has the helper's prefix. Of two such children the one with the lower process id is
    // returned, as QMap iterates by ascending key.
    for (auto it = parents.begin(); it != parents.end(); ++it) {
        if (it.value() == program && commandOf(it.key()).startsWith("vocalia-access"))
            return it.key();
    }
    return 0;
}

} // namespace

// The bots sign off here, so the IrcServer given to the constructor has to outlive the desktop.
SoakDesktop::~SoakDesktop()
{
    for (IrcBot &bot : m_bots)
        bot.quit();
}

QString SoakDesktop::missing(Source source)
{
    if (DesktopSession::missingTools())
        return QStringLiteral("Xvfb or dbus-daemon is not installed");
    switch (source) {
    case Source::Pidgin:
        return RealChatClient::missing(RealChatClient::Kind::Pidgin)
                   ? QStringLiteral("pidgin is not installed")
                   : QString();
    case Source::Konversation:
        return RealChatClient::missing(RealChatClient::Kind::Konversation)
                   ? QStringLiteral("konversation is not installed")
                   : QString();
    case Source::Notifications:
        return NotificationDaemon::missing()
                   ? QStringLiteral("notification-daemon or notify-send is not installed")
                   : QString();
    }
    return QString();
}

// More than a label: startChat() builds the channel and the bots' nicks from it, and keep() the
// file names. Desktops sharing a server or a folder therefore need different names.
QString SoakDesktop::name() const
{
    switch (m_source) {
    case Source::Pidgin:
        return QStringLiteral("pidgin");
    case Source::Konversation:
        return QStringLiteral("konversation");
    case Source::Notifications:
        return QStringLiteral("notifications");
    }
    return QString();
}

QString SoakDesktop::start()
{
    QString failure = m_session.start();
    if (failure.isEmpty() && !m_pulse.start())
        failure = m_pulse.errorString();
    if (!failure.isEmpty())
        return failure;
    return m_source == Source::Notifications ? startNotifications() : startChat();
}

// A notification desktop never creates m_client, so post() sends its notifications in the
// session's environment.
QProcessEnvironment SoakDesktop::environment() const
{
    return m_client ? m_client->environment() : m_session.environment();
}

QString SoakDesktop::startNotifications()
{
    const QString failure = m_daemon.start(m_session.environment());
    if (!failure.isEmpty())
        return failure;
    return startProgram(QString());
}

// Signs the bots in once, then tries up to three times to get the client and the program running
// together. Only a failure of startProgram() leads to another attempt; the other failures are
// returned at once.
QString SoakDesktop::startChat()
{
    const bool pidgin = m_source == Source::Pidgin;
    m_nick = pidgin ? QStringLiteral("alice") : QStringLiteral("carol");
    m_channel = QLatin1Char('#') + name();
    for (int i = 0; i < Conversations; ++i) {
        // The desktops share one IRC server, where a nick belongs to one user at a time, hence the
        // suffix: amber_pidgin on one desktop, amber_konversation on the other.
        if (!m_bots[i].connectAs(m_irc.port(), QStringLiteral("%1_%2").arg(QLatin1String(Words[i]), name())))
            return QStringLiteral("a bot could not sign in to the IRC server");
    }
    // The first bot alone needs the channel; post() has the others write to the client's nick.
    if (!m_bots[0].join(m_channel))
        return QStringLiteral("the bot could not join ") + m_channel;
    // A Qt 5 program started after the accessibility bus sometimes misses
    // it; it is started again then, as its users would.
    for (int attempt = 1;; ++attempt) {
        // On a later attempt emplace() destroys the old client before it builds the new one.
        m_client.emplace(pidgin ? RealChatClient::Kind::Pidgin : RealChatClient::Kind::Konversation);
        if (!m_client->start(m_nick, m_irc.port(), m_channel, m_session.environment()))
            return name() + QStringLiteral(" did not start");
        if (!m_bots[0].waitForMember(m_channel, m_nick, 60000))
            return name() + QStringLiteral(" never joined ") + m_channel;
        if (!m_session.turnAccessibilityOn())
            return QStringLiteral("the accessibility bus did not answer");
        // The channel shows a line when the program first looks; what was
        // spoken before the posting began is not counted.
        m_bots[0].say(m_channel, QStringLiteral("welcome to the soak"));
        const QString failure = startProgram(m_client->homePath());
        if (failure.isEmpty())
            return QString();
        if (attempt == 3)
            return failure;
        std::fprintf(stderr, "%s: %s; started again\n", qPrintable(name()), qPrintable(failure));
        m_program->stop();
        m_program.reset();
        m_client->stop();
        // The old client must be seen to leave, or its membership would satisfy the next attempt's
        // waitForMember() before the new client had joined.
        if (!waitUntil([&] { return !m_bots[0].waitForMember(m_channel, m_nick, 1000); }, 30000))
            return name() + QStringLiteral(" never left ") + m_channel;
    }
}

// m_program stays set when this fails, which lets startChat() stop it before the next attempt.
QString SoakDesktop::startProgram(const QString &home)
{
    const QString source = m_client ? m_client->source() : QStringLiteral("Desktop notifications");
    m_program = std::make_unique<VocaliaRun>(m_session.environment(), m_pulse, home);
    const QString failure = m_program->start(source);
    if (!failure.isEmpty())
        return failure;
    // Pidgin shows no tab, so no name, for its only conversation.
    const QString reading = m_client ? QStringLiteral("NOTE: Reading the conversation \"")
                                     : QStringLiteral("NOTE: Watching the desktop notifications.");
    // A started program is not yet a reading one. Lines posted before this note could go unspoken
    // and be counted as missed.
    if (!waitUntil([&] { return m_program->log().contains(reading); }, 60000))
        return QStringLiteral("the program never noted \"%1\": %2").arg(reading, m_program->log());
    return QString();
}

void SoakDesktop::keepAlive()
{
    for (IrcBot &bot : m_bots)
        bot.keepAlive();
}

void SoakDesktop::beginPosting()
{
    // A position in the list, not a copy: with 2 texts spoken so far, spokenSincePosting() begins
    // at index 2.
    m_spokenBefore = m_program->spoken().size();
}

// Posts at most one line a call. The next due time is reckoned from now, not from the previous due
// time, so a delay in the caller's loop is not followed by a burst of lines.
void SoakDesktop::post(qint64 nowMs)
{
    if (nowMs < m_nextPostMs)
        return;
    const int i = int(m_random.bounded(Conversations));
    // The number is used up even if the line is then refused: after a refused "birch 4" comes
    // "birch 5". This keeps the texts unique, which SoakFigures relies on.
    const QString text = QStringLiteral("%1 %2").arg(QLatin1String(Words[i])).arg(++m_counts[i]);
    if (m_source == Source::Notifications) {
        // bounded(3001) gives 0 to 3000, so the pause is 2000 to 5000 ms: at 10000 with a draw of
        // 1500 the next line is due at 13500. It is set before sending, so that a refusal also
        // waits its pause.
        m_nextPostMs = nowMs + 2000 + qint64(m_random.bounded(3001));
        // Each conversation is a sender of its own, as a chat program names
        // them, and keeps one notification, replaced by the next message.
        const quint32 id =
            NotifySendInPlace(environment(), NotifyingApp,
                              QStringLiteral("%1 writes").arg(QLatin1String(Words[i])), text, m_shown[i]);
        // A refused line stays out of m_posted, so nobody waits for it to be spoken; it fails the
        // soak through SoakFigures::refused instead.
        if (id == 0) {
            m_refused << text;
            return;
        }
        m_shown[i] = id;
    } else {
        // The channel, or a private chat with the client.
        m_bots[i].say(i == 0 ? m_channel : m_nick, text);
        m_nextPostMs = nowMs + 1000 + qint64(m_random.bounded(2001));
    }
    // The two lists run in parallel; keep() reads them by the same index.
    m_posted << text;
    m_postedAt << nowMs;
}

void SoakDesktop::sampleMemory(qint64 nowMs)
{
    MemorySample sample;
    sample.atMs = nowMs;
    sample.programKb = residentKb(m_program->pid());
    // The process id is kept beside the size so that SoakFigures can tell a restarted helper from
    // a growing one.
    sample.helperPid = helperOf(m_program->pid());
    sample.helperKb = sample.helperPid > 0 ? residentKb(sample.helperPid) : 0;
    m_memory << sample;
}

QStringList SoakDesktop::spokenSincePosting() const
{
    return m_program->spoken().mid(m_spokenBefore);
}

bool SoakDesktop::allSpoken() const
{
    return spokenCount() == m_posted.size();
}

// Counts posted lines that were heard, not texts spoken, so a repeated or stray text cannot make
// up for a missed line. Whole entries are compared: "birch 1" is not found in "BIRCH 17".
qsizetype SoakDesktop::spokenCount() const
{
    const QStringList spoken = spokenSincePosting();
    qsizetype count = 0;
    for (const QString &line : m_posted)
        count += spoken.contains(line.toUpper()) ? 1 : 0;
    return count;
}

bool SoakDesktop::stopProgram()
{
    return m_program->stop();
}

// The log is read at the time of the call, so stopProgram() comes first if the closing is to be
// covered. The constructor does not take the refused lines, so they are added afterwards.
SoakFigures SoakDesktop::figures(qint64 baselineMs, bool cleanExit) const
{
    SoakFigures figures(m_posted, spokenSincePosting(), m_memory, baselineMs, m_program->log(), cleanExit);
    figures.refused = m_refused;
    return figures;
}

void SoakDesktop::keep(const QString &folder) const
{
    QString posted;
    for (qsizetype i = 0; i < m_posted.size(); ++i)
        posted += QStringLiteral("%1\t%2\n").arg(m_postedAt.at(i)).arg(m_posted.at(i));
    QString memory = QStringLiteral("ms\tprogram_kb\thelper_pid\thelper_kb\n");
    for (const MemorySample &m : m_memory)
        memory +=
            QStringLiteral("%1\t%2\t%3\t%4\n").arg(m.atMs).arg(m.programKb).arg(m.helperPid).arg(m.helperKb);
    QDir().mkpath(folder);
    const QString base = QDir(folder).filePath(name());
    // The first file that fails keeps the later ones from being written. The failure is told on
    // stderr and does not change the soak's result.
    if (!writeFile(base + QStringLiteral("-posted.tsv"), posted) ||
        !writeFile(base + QStringLiteral("-spoken.log"), m_program->log()) ||
        !writeFile(base + QStringLiteral("-memory.tsv"), memory))
        std::fprintf(stderr, "could not write the figures into %s\n", qPrintable(folder));
}

} // namespace vocalia::test

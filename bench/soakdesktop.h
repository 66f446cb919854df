#pragma once

#include "soakfigures.h"
#include "support/desktopsession.h"
#include "support/ircserver.h"
#include "support/notificationdaemon.h"
#include "support/pulseserver.h"
#include "support/realchatclients.h"
#include "support/vocaliarun.h"

#include <QRandomGenerator>

#include <array>
#include <memory>
#include <optional>

namespace vocalia::test {

// One desktop of its own (Xvfb, its session and accessibility buses, a
// private PulseAudio server) with one copy of the program reading one
// source, and what is posted to it for the soak: five bots on the IRC
// server writing into five conversations of a chat client (its channel and
// four private chats), a line every one to three seconds, or a chat
// program's desktop notifications from five senders every two to five
// seconds. Each line is a word naming its conversation and a number
// counting in it ("birch 17"), which the text rules leave as they are.
class SoakDesktop
{
public:
    enum class Source { Pidgin, Konversation, Notifications };
    static constexpr int Conversations = 5;

    SoakDesktop(Source source, IrcServer &irc, quint32 seed) : m_source(source), m_irc(irc), m_random(seed) {}
    ~SoakDesktop();
    SoakDesktop(const SoakDesktop &) = delete;
    SoakDesktop &operator=(const SoakDesktop &) = delete;

    // What is not installed for this source; empty when all is.
    static QString missing(Source source);
    QString name() const;

    // Starts the desktop, the client or notification service and the
    // program, and waits until the program reads what is posted. Empty
    // when all is up; otherwise why not.
    QString start();
    // The bots answer the server, so that a quiet one is not dropped.
    void keepAlive();
    // From here on what the program speaks is counted.
    void beginPosting();
    // Posts the next line when it is due; nowMs from the soak's start.
    void post(qint64 nowMs);
    void sampleMemory(qint64 nowMs);

    bool allSpoken() const;
    // How many lines are posted, and how many of them were spoken so far.
    qsizetype postedCount() const { return m_posted.size(); }
    qsizetype spokenCount() const;
    // Closes the program as Ctrl+C does; false when it did not end cleanly.
    bool stopProgram();
    SoakFigures figures(qint64 baselineMs, bool cleanExit) const;
    // Keeps the posted lines (with their times), the program's log and the
    // memory samples in folder.
    void keep(const QString &folder) const;

private:
    QString startChat();
    QString startNotifications();
    // Starts the program and waits for the note that it reads the source.
    QString startProgram(const QString &home);
    QStringList spokenSincePosting() const;
    QProcessEnvironment environment() const;

    Source m_source;
    IrcServer &m_irc;
    QRandomGenerator m_random;
    DesktopSession m_session;
    PulseServer m_pulse;
    std::optional<RealChatClient> m_client;
    NotificationDaemon m_daemon;
    std::array<IrcBot, Conversations> m_bots;
    std::unique_ptr<VocaliaRun> m_program;
    std::array<int, Conversations> m_counts{};
    std::array<quint32, Conversations> m_shown{}; // each conversation's notification
    QStringList m_posted;
    QStringList m_refused; // notifications the service did not take
    QList<qint64> m_postedAt;
    QList<MemorySample> m_memory;
    qsizetype m_spokenBefore = 0;
    qint64 m_nextPostMs = 0;
    QString m_nick;    // the client's user
    QString m_channel; // the client's channel, the first conversation
};

} // namespace vocalia::test

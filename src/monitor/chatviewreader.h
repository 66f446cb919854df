#pragma once

#include "base/windowsystem.h"
#include "monitor/message.h"
#include "sources/sourcedescriptor.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vocalia {

struct SeenConversation;

class BuddyProfiles;
struct Options;
struct RunState;

namespace monitor {

class MessagePipeline;
// What a pass over a view client's windows reads.
enum class Pass {
    Full,  // every conversation's text
    Light, // the windows only: one walked before whose program announces
           // what it adds is left alone (what is new in it is announced)
};

// The client whose conversation windows are of that class; null for none.
const ViewClient *viewClientFor(QStringView windowClass);

// What arrived in a conversation view that showed seen and now shows now:
// what follows seen when the view only grew; else what follows the last
// lines of seen where they appear again (the view dropped lines at its top);
// all of now when they appear nowhere (the view was cleared).
QString arrivedText(const QString &seen, const QString &now);

// One line to speak and whose voice speaks it.
struct SpokenLine
{
    QString sender;
    QString text;
    MessageKind kind = MessageKind::Line;

    bool operator==(const SpokenLine &) const = default;
};

// Which lines count: all, or only those that are not history.
enum class Lines { All, NewOnly };

// The lines of arrived that are spoken: messages, actions ("bob waves") and
// notices, but not the user's own; arrivals and departures only when
// announce is set; the client's remarks never. A line that continues a
// message joins it. lastSender is whose message the view showed last (empty
// for none or the user's own) and is brought up to date.
QList<SpokenLine> linesToSpeak(const QString &arrived, ChatLine (*parseLine)(QStringView),
                               const QStringList &ownNames, bool announce, QString &lastSender,
                               Lines which = Lines::All);

// Reads every conversation of a view client's windows, hidden ones too: what
// the first pass finds is remembered silently, what arrives later (also a
// conversation opened later, but not the history it shows) goes to the
// message pipeline, its senders joining the buddy list as they speak.
class ChatViewReader
{
public:
    // profiles: where the conversations seen are remembered.
    ChatViewReader(RunState &state, const Options &options, WindowSystem &windows, BuddyProfiles &profiles,
                   MessagePipeline &pipeline);

    // source: the caption of the source read; senderPicture: the picture of
    // the row a sender met for the first time gets.
    void read(const ViewClient &client, const QString &source, int senderPicture, Pass pass = Pass::Full);

private:
    // Whether what the program showing window adds is announced as it comes.
    bool announcedAsItComes(const ViewClient &client, WindowHandle window) const;
    void readView(const ViewClient &client, WindowHandle window, const ConversationView &view,
                  int senderPicture);
    // A conversation read before: only what was added when it just grew.
    void readSeenView(const ViewClient &client, SeenConversation &seen, const ConversationView &view,
                      int senderPicture);
    // What arrived, from the view's whole text (or its last part) now.
    // conversation: the view's name, where the lines were written.
    void takeWholeText(const ViewClient &client, SeenConversation &seen, QString now, qint64 end,
                       int senderPicture, const QString &conversation);
    void speakArrived(const ViewClient &client, SeenConversation &seen, const QString &arrived,
                      int senderPicture, const QString &conversation);
    void speak(const QList<SpokenLine> &lines, int senderPicture, const QString &conversation);
    QStringList ownNames() const;

    RunState &m_state;
    const Options &m_options;
    WindowSystem &m_windows;
    BuddyProfiles &m_profiles;
    MessagePipeline &m_pipeline;
    QString m_source; // the caption of the source of the pass going on
    // The names the client is set up with, read again when a conversation
    // appears (a new account may have come with it).
    QStringList m_configuredNames;
    const ViewClient *m_namesOf = nullptr;
};

} // namespace monitor
} // namespace vocalia
